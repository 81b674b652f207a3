// What surrounds a form's statements: the title or the banner, the footer's box and the status line.
#pragma once

#include "formwright/Layout.h"

// Also takes note of a front page's banner lines.
FormKind ExamineFormKind(const DisplayFormRecord& Form);

// A modal form has none of it.
void DrawFrame(const Layout& Page, const DisplayFormRecord& Form);

void ShowInputError(const Layout& Page, bool On);

// The footer, which tells the keys that work on the highlighted statement.
#pragma once

#include "formwright/Layout.h"

// Statement is nullptr in a form without any. Editing says that its dialog is open.
void RedrawKeyHelpFooter(const Layout& Page, const DisplayFormRecord& Form, const DisplayStatementRecord* Statement,
                         bool Editing);

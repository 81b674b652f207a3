// The boot manager form: the active, visible boot options, any of which can be booted.
#pragma once

#include "frontdesk/common/FormSetOwner.h"
#include "frontdesk/common/Leaving.h"
#include "frontdesk/common/PageStrings.h"

class BootList final : FormSetOwner {
 public:
  explicit BootList(const VideoModes& Video);

  EFI_STATUS Open();

 private:
  EFI_STATUS OnCallback(const FormEvent& Event) override;

  EFI_STATUS BuildList();
  EFI_STATUS AppendOption(OpcodeStream& Page, EFI_QUESTION_ID Id, const LoadOptionRecord& Option);
  EFI_STATUS Boot(EFI_QUESTION_ID Id);

  const VideoModes& mVideo;
  PageStrings mStrings{Packages()};
};

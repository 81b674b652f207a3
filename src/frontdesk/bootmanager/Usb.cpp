// Comparing a device's descriptors with a short-form node.
#include "frontdesk/bootmanager/Usb.h"

#include "lib/base/Protocol.h"

namespace {

// All ones stand for any value.
template <class T>
bool Admits(T Wanted, T Actual) {
  return Wanted == Actual || Wanted == static_cast<T>(~0);
}

bool IsOfClass(EFI_USB_IO_PROTOCOL& Usb, const EFI_USB_DEVICE_DESCRIPTOR& Device, const USB_CLASS_DEVICE_PATH& Wanted) {
  if (!Admits(Wanted.VendorId, Device.IdVendor) || !Admits(Wanted.ProductId, Device.IdProduct))
    return false;
  const auto ClassIs = [&](UINT8 Class, UINT8 SubClass, UINT8 Protocol) {
    return Admits(Wanted.DeviceClass, Class) && Admits(Wanted.DeviceSubClass, SubClass) &&
           Admits(Wanted.DeviceProtocol, Protocol);
  };
  if (Device.DeviceClass != 0)
    return ClassIs(Device.DeviceClass, Device.DeviceSubClass, Device.DeviceProtocol);
  EFI_USB_INTERFACE_DESCRIPTOR Interface{};
  return !EFI_ERROR(Usb.UsbGetInterfaceDescriptor(&Usb, &Interface)) &&
         ClassIs(Interface.InterfaceClass, Interface.InterfaceSubClass, Interface.InterfaceProtocol);
}

bool HasWwid(EFI_USB_IO_PROTOCOL& Usb, const EFI_USB_DEVICE_DESCRIPTOR& Device, DevicePathNode Node) {
  const auto* Wanted = Node.As<USB_WWID_DEVICE_PATH>();
  EFI_USB_INTERFACE_DESCRIPTOR Interface{};
  if (Wanted == nullptr || Wanted->VendorId != Device.IdVendor || Wanted->ProductId != Device.IdProduct ||
      EFI_ERROR(Usb.UsbGetInterfaceDescriptor(&Usb, &Interface)) ||
      Wanted->InterfaceNumber != Interface.InterfaceNumber)
    return false;

  const Text Ending = TextFromBytes(Node.Tail<USB_WWID_DEVICE_PATH>());
  UINT16* Languages = nullptr;
  UINT16 Size = 0;
  if (EFI_ERROR(Ending.Status()) || EFI_ERROR(Usb.UsbGetSupportedLanguages(&Usb, &Languages, &Size)))
    return false;
  return std::ranges::any_of(std::span(Languages, Size / sizeof(UINT16)), [&](UINT16 Language) {
    const Text SerialNumber = ReadUsbString(Usb, Language, Device.StrSerialNumber);
    return !SerialNumber.empty() && SerialNumber.View().ends_with(Ending.View());
  });
}

}  // namespace

bool UsbDeviceMatches(EFI_HANDLE Device, DevicePathNode ShortForm) {
  auto* const Usb = HandleProtocol<EFI_USB_IO_PROTOCOL>(Device).value_or(nullptr);
  EFI_USB_DEVICE_DESCRIPTOR Descriptor{};
  if (Usb == nullptr || EFI_ERROR(Usb->UsbGetDeviceDescriptor(Usb, &Descriptor)))
    return false;
  const auto* Class = ShortForm.As<USB_CLASS_DEVICE_PATH>();
  return Class != nullptr ? IsOfClass(*Usb, Descriptor, *Class) : HasWwid(*Usb, Descriptor, ShortForm);
}

Text ReadUsbString(EFI_USB_IO_PROTOCOL& Usb, UINT16 Language, UINT8 Index) {
  CHAR16* String = nullptr;
  return EFI_ERROR(Usb.UsbGetStringDescriptor(&Usb, Language, Index, &String)) ? Text() : Text::Adopt(String);
}

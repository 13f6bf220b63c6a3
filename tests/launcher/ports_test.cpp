// The serial device listing, on a made-up /dev and /sys: which devices are listed, in which
// order, what a by-id link leads to, and the permission hint.
#include "launcher/ports.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch/folder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;

class SerialDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(roots_.dev / "serial" / "by-id");
    for (const char* node :
         {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "ttyS3", "tty0", "ttyUSBx", "console"})
      std::ofstream(roots_.dev / node);
    fs::create_symlink("../../ttyUSB2",
                       roots_.dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A10K-if00-port0");
    // ttyS0: a UART (16550A); ttyS1: the driver's place holder; ttyS2: no device behind it;
    // ttyS3: a UART at another port.
    uart("ttyS0", true, "4");
    uart("ttyS1", true, "0");
    uart("ttyS2", false, "4");
    uart("ttyS3", true, "4");
  }

  void uart(const std::string& name, bool device, const std::string& type) {
    const fs::path folder = roots_.sys / "class" / "tty" / name;
    fs::create_directories(folder);
    if (device) fs::create_directory(folder / "device");
    std::ofstream(folder / "type") << type << "\n";
  }

  scratch::Folder scratch_{"launcher-ports"};
  DeviceRoots roots_{scratch_.path() / "dev", scratch_.path() / "sys"};
};

TEST_F(SerialDevices, ByIdLinksThenUsbAcmAndPresentUartsInNumberOrder) {
  const auto denied_acm = [](const fs::path& p) {
    return p.filename() == "ttyACM0" ? Access::denied : Access::may_open;
  };
  const std::vector<SerialDevice> found = serial_devices(roots_, denied_acm);
  std::vector<std::string> names;
  for (const SerialDevice& d : found) names.push_back(d.path.lexically_relative(roots_.dev).string());
  EXPECT_EQ(names, (std::vector<std::string>{"serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0",
                                             "ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS3"}));
  ASSERT_EQ(found.size(), 6u);
  EXPECT_EQ(found[0].target, roots_.dev / "ttyUSB2");
  EXPECT_FALSE(found[1].target);
  EXPECT_EQ(found[3].access, Access::denied);
  EXPECT_EQ(found[4].access, Access::may_open);

  const std::string text = port_list_text(found);
  EXPECT_NE(text.find("usb-FTDI_FT232R_USB_UART_A10K-if00-port0 -> " + (roots_.dev / "ttyUSB2").string() +
                      ": this user may open it\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find((roots_.dev / "ttyACM0").string() + ": this user may not open it\n"), std::string::npos)
      << text;
  // The hint comes once, last, and names the device and the group.
  const std::string hint = permission_hint(roots_.dev / "ttyACM0") + "\n";
  ASSERT_GE(text.size(), hint.size());
  EXPECT_EQ(text.substr(text.size() - hint.size()), hint);
  EXPECT_NE(hint.find("dialout"), std::string::npos);
  EXPECT_EQ(hint.find('\n'), hint.size() - 1);
}

TEST_F(SerialDevices, NoDeviceAndNoDeniedDeviceSayWhatTheyAre) {
  const auto all = [](const fs::path&) { return Access::may_open; };
  EXPECT_EQ(
      port_list_text(serial_devices(DeviceRoots{scratch_.path() / "none", scratch_.path() / "none"}, all)),
      "No serial device found: is the adapter plugged in?\n");
  EXPECT_EQ(port_list_text(serial_devices(roots_, all)).find("dialout"), std::string::npos);
}

}  // namespace
}  // namespace launcher

// The notice a console shows while the terminal is smaller than the screen speaks the
// program's language: the text the program handed the platform, with the sizes filled in.
#include <gtest/gtest.h>

#include "platform/console_backend.h"
#include "platform/notices.h"

namespace {

TEST(TooSmallNotice, IsTheProgramsOwnTextWithTheSizeNeededAndTheSizeThereIs) {
  const platform::Notices english = platform::notices();
  EXPECT_EQ(platform::too_small_notice(50, 12), "Terminal too small: 80 x 25 needed, now 50 x 12.");

  static platform::Notices italian = english;
  italian.terminal_too_small = "Terminale troppo piccolo: servono %d x %d, ora %d x %d.";
  platform::set_notices(italian);
  const std::string shown = platform::too_small_notice(40, 10);
  static const platform::Notices restored = english;
  platform::set_notices(restored);
  EXPECT_EQ(shown, "Terminale troppo piccolo: servono 80 x 25, ora 40 x 10.");
}

}  // namespace

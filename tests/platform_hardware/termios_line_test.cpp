// The host line on a real pseudo-terminal: settings, pacing, modem lines, hang-up, restore.
#include "platform/termios_line.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "pty_pair.h"
#include "scratch/folder.h"

namespace {

using hardware_test::eventually;
using hardware_test::PtyPair;
using platform::LineSettings;
using Steady = std::chrono::steady_clock;

// Runs TermiosLine on the slave side of a pseudo-terminal while the test plays the far end through
// the master. Settings are checked by reading the slave's termios back. Arriving bytes reach the
// receiver a test has set, on another thread than the test, which only polls with eventually; the
// bytes and times collected here are therefore shared under a mutex. The later tests close the
// master to hang the line up, then check when it may open its device again and when it must not.
struct Received {
  std::mutex mutex;
  std::vector<std::uint8_t> bytes;
  std::vector<Steady::time_point> times;

  // Byte and time are stored under one lock, so bytes[i] and times[i] belong together.
  platform::HostLine::Receiver receiver() {
    return [this](std::uint8_t b, std::uint8_t) {
      std::lock_guard lock(mutex);
      bytes.push_back(b);
      times.push_back(Steady::now());
    };
  }
  // Takes the mutex itself, so a test must not call it while holding the lock; the tests lock only
  // after their last size().
  std::size_t size() {
    std::lock_guard lock(mutex);
    return bytes.size();
  }
};

TEST(TermiosLineOpen, MissingDeviceOrNonTerminalIsAnErrorNamingTheDevice) {
  try {
    platform::TermiosLine line("/nonexistent/zel-port");
    FAIL() << "opened a missing device";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), ENOENT);
    EXPECT_NE(std::string(e.what()).find("/nonexistent/zel-port"), std::string::npos);
  }
  // mkstemp fills in the X's in place, so the array must be writable. The file then exists, and
  // the refusal cannot come from a missing path.
  char path[] = "/tmp/zel-not-a-tty-XXXXXX";
  int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  EXPECT_THROW(platform::TermiosLine line(path), std::system_error);
  ::close(fd);
  ::unlink(path);
}

TEST(TermiosLineSettings, LineSettingsBecomeTheSlavesTermios) {
  PtyPair pty;
  platform::TermiosLine line(pty.slave());
  termios t = pty.slave_settings();
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u) << "raw before any byte";
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_cc[VMIN], 0);
  // CREAD turns the receiver on; CLOCAL makes the port ignore the carrier line.
  EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t{CREAD | CLOCAL});

  line.apply(LineSettings{4800, 8, 'N', 1});
  t = pty.slave_settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B4800});
  EXPECT_EQ(cfgetispeed(&t), speed_t{B4800});
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);

  // All four fields differ from the settings before, so one that was not applied would show where
  // the pty keeps it.
  line.apply(LineSettings{1200, 7, 'O', 2});
  t = pty.slave_settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B1200});
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  // A pty keeps neither parity nor 7-bit characters; a real port does.
  tcflag_t size = t.c_cflag & CSIZE;
  EXPECT_TRUE(size == CS7 || size == CS8);
  // PARODD has a meaning only together with PARENB, so it is checked only where the parity was
  // kept.
  if (t.c_cflag & PARENB) {
    EXPECT_TRUE(t.c_cflag & PARODD);
  }

  line.apply(LineSettings{7200, 8, 'N', 1});
  t = pty.slave_settings();
  EXPECT_EQ(cfgetospeed(&t), speed_t{B4800}) << "a rate between standard ones takes the lower";
}

TEST(TermiosLineSettings, OriginalSettingsComeBackOnClose) {
  PtyPair pty;
  termios before = pty.slave_settings();
  // Were the slave raw already, the comparison at the end would pass with nothing restored.
  ASSERT_TRUE(before.c_lflag & ECHO) << "a fresh slave is cooked";
  {
    platform::TermiosLine line(pty.slave());
    line.apply(LineSettings{4800, 8, 'N', 1});
    ASSERT_FALSE(pty.slave_settings().c_lflag & ECHO);
  }
  termios after = pty.slave_settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST(TermiosLineBytes, BurstFromThePtyIsHandedOverInOrderNoFasterThanTheLine) {
  PtyPair pty;
  platform::TermiosLine line(pty.slave());
  LineSettings s{9600, 8, 'N', 1};
  line.apply(s);
  Received got;
  line.set_receiver(got.receiver());
  std::vector<std::uint8_t> burst;
  // Forty different values, so any swap or loss shows; the cast wraps from i = 37 on, where 259
  // becomes 3.
  for (int i = 0; i < 40; ++i) burst.push_back(static_cast<std::uint8_t>(i * 7));
  // Taken before the write, so a slow write can only lengthen the measured times and never fail
  // the test.
  Steady::time_point sent = Steady::now();
  pty.write(burst);
  ASSERT_TRUE(eventually([&] { return got.size() == burst.size(); }));
  std::lock_guard lock(got.mutex);
  EXPECT_EQ(got.bytes, burst);
  // Each byte is due one character time after the one before; a late wake-up may bring two
  // closer, but none comes before its time. (line_timeline_test holds the line to its time.)
  auto ct = std::chrono::microseconds(platform::character_time(s));
  // Ten bits at 9600 baud take about 1042 µs, so byte 39 may not come before about 40.4 ms. The
  // bound for byte 0 is negative and always holds.
  for (std::size_t i = 0; i < got.times.size(); ++i) {
    EXPECT_GE(got.times[i] - sent, static_cast<long>(i) * ct - ct / 4) << "byte " << i << " came too soon";
  }
}

TEST(TermiosLineBytes, NextByteWaitsWhileTheUartHoldsThePreviousOneUnread) {
  PtyPair pty;
  platform::TermiosLine line(pty.slave());
  line.apply(LineSettings{9600, 8, 'N', 1});
  std::atomic<bool> unread = false;  // as the UART's data-ready bit
  Received got;
  line.set_ready_check([&] { return !unread.load(); });
  line.set_receiver([&](std::uint8_t b, std::uint8_t e) {
    // Set before the byte is recorded. The other way round, the test could see the new size and
    // clear the flag, only for this line to raise it again, and the next byte would never come.
    unread = true;
    got.receiver()(b, e);
  });
  pty.write({1, 2, 3});
  ASSERT_TRUE(eventually([&] { return got.size() == 1; }));
  // 30 ms is more than 28 character times at 9600 baud, ample for byte 2 to come if nothing held
  // it back.
  EXPECT_FALSE(eventually([&] { return got.size() > 1; }, std::chrono::milliseconds(30)))
      << "a byte was handed over on top of an unread one";
  // As the UART does when its receive register is read: the line is told.
  unread = false;
  // Told only after the flag is down; told earlier, the line could ask the ready check and still
  // find the byte unread.
  line.byte_taken();
  ASSERT_TRUE(eventually([&] { return got.size() == 2; }));
  unread = false;
  line.byte_taken();
  ASSERT_TRUE(eventually([&] { return got.size() == 3; }));
  std::lock_guard lock(got.mutex);
  EXPECT_EQ(got.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(TermiosLineBytes, WrittenBytesReachTheFarEnd) {
  PtyPair pty;
  platform::TermiosLine line(pty.slave());
  line.apply(LineSettings{4800, 8, 'N', 1});
  for (std::uint8_t b : std::vector<std::uint8_t>{0x0A, 0x0A, 0x0D, 0xFF, 0x00}) line.write(b);
  EXPECT_EQ(pty.read(5, std::chrono::milliseconds(2000)),
            (std::vector<std::uint8_t>{0x0A, 0x0A, 0x0D, 0xFF, 0x00}))
      << "raw: no CR/LF translation";
}

TEST(TermiosLineBytes, BytesTheDeviceCannotTakeYetFollowInOrderOnceItHasRoom) {
  PtyPair pty;
  platform::TermiosLine line(pty.slave());
  line.apply(LineSettings{4800, 8, 'N', 1});
  // Far more than a pty buffers while its master does not read: most of it must wait.
  std::vector<std::uint8_t> sent;
  // The pattern repeats every 251 bytes, a prime, so a lost block of a power-of-two size shifts it
  // and is noticed.
  for (int i = 0; i < 200'000; ++i) sent.push_back(static_cast<std::uint8_t>(i * 31 % 251));
  // Nobody reads the master until this loop ends, so a write() that waited for room would hang the
  // test here.
  for (std::uint8_t b : sent) line.write(b);
  // At 4800 baud these bytes would take about 417 s; they arrive within 20 s only because the line
  // does not pace what it writes to the device.
  std::vector<std::uint8_t> got = pty.read(sent.size(), std::chrono::milliseconds(20'000));
  ASSERT_EQ(got.size(), sent.size());
  EXPECT_TRUE(got == sent) << "bytes lost or reordered between the device and the bridge's queue";
  EXPECT_FALSE(line.silent());
}

TEST(TermiosLineBytes, PtyHasNoModemLinesAndThatIsNoError) {
  PtyPair pty;
  platform::TermiosLine line(pty.slave());
  line.set_modem_lines(true, true);
  EXPECT_FALSE(line.has_modem_lines());
  // A refused modem-line request must not be taken for a lost device.
  EXPECT_FALSE(line.silent());
  line.write(0x42);
  EXPECT_EQ(pty.read(1, std::chrono::milliseconds(2000)), std::vector<std::uint8_t>{0x42});
}

// User and system time of the whole process, so a spin in the line's own thread counts too.
double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(TermiosLineHangUp, FarEndClosingSilencesTheLineWithoutSpinning) {
  PtyPair pty;
  platform::TermiosLine line(pty.slave());
  Received got;
  line.set_receiver(got.receiver());
  pty.write({1, 2});
  ASSERT_TRUE(eventually([&] { return got.size() == 2; }));
  pty.close_master();
  ASSERT_TRUE(eventually([&] { return line.silent(); }));
  line.write(3);  // goes nowhere, harmlessly
  line.set_modem_lines(false, false);
  line.apply(LineSettings{4800, 8, 'N', 1});
  double before = cpu_seconds();
  ::usleep(300'000);
  // A thread that spins would use close to the full 0.3 s.
  EXPECT_LT(cpu_seconds() - before, 0.1) << "the bridge keeps polling a dead device";
}

// A device under a name of its own, as an adapter's node or a link to a terminal: pulled out,
// then back under the same name.
struct LinkedDevice : ::testing::Test {
  // Each member is built from the one above it, so their order must stay.
  scratch::Folder scratch{"zel-line-link"};
  std::filesystem::path folder = scratch.path();
  std::filesystem::path link = folder / "com1";
  void point_at(const PtyPair& pty) {
    // Removing a link that does not exist yet is no error, so the first call works too;
    // create_symlink would throw if the name were still taken.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pty.slave(), link);
  }
};

TEST_F(LinkedDevice, TheLineOpensTheDeviceAgainWhenItIsBackAndGoesOnWithItsSettings) {
  auto first = std::make_unique<PtyPair>();
  point_at(*first);
  platform::TermiosLine line(link.string());
  Received got;
  line.set_receiver(got.receiver());
  line.apply(LineSettings{4800, 8, 'N', 1});
  first->write({1});
  ASSERT_TRUE(eventually([&] { return got.size() == 1; }));

  first->close_master();
  std::filesystem::remove(link);
  ASSERT_TRUE(eventually([&] { return line.silent(); }));
  line.write(2);  // while the device is away: lost, as on a pulled cable
  line.apply(LineSettings{9600, 8, 'N', 1});
  first.reset();

  PtyPair second;
  point_at(second);
  ASSERT_TRUE(eventually([&] { return !line.silent(); }, std::chrono::seconds(5))) << "never opened again";
  // Read as soon as the line is no longer silent, so the settings must be in place before it
  // reports itself back.
  termios t = second.slave_settings();
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u) << "raw";
  EXPECT_EQ(cfgetospeed(&t), speed_t{B9600}) << "the settings the UART gave while the device was away";
  line.write(3);
  // Had byte 2 been queued over the gap, it would come out ahead of the 3.
  EXPECT_EQ(second.read(1, std::chrono::seconds(5)), std::vector<std::uint8_t>{3});
  second.write({4, 5});
  ASSERT_TRUE(eventually([&] { return got.size() == 3; }));
  std::lock_guard lock(got.mutex);
  EXPECT_EQ(got.bytes, (std::vector<std::uint8_t>{1, 4, 5}));
}

// Such a path is only a number the system gives out again, so the same name may soon be a
// stranger's terminal, unlike a link that someone set on purpose.
TEST(TermiosLineHangUp, APseudoTerminalNamedByItsOwnPathIsNotOpenedAgainUnderANewOwner) {
  auto gone = std::make_unique<PtyPair>();
  const std::string path = gone->slave();
  platform::TermiosLine line(path);
  gone->close_master();
  ASSERT_TRUE(eventually([&] { return line.silent(); }));
  gone.reset();
  // The line has let the number go; the pseudo-terminals opened next take the free numbers
  // from the lowest, so one of them soon has the old path.
  std::vector<std::unique_ptr<PtyPair>> others;
  ASSERT_TRUE(eventually([&] {
    // Each one stays open in the vector; closed at once, its number would be free again and the
    // search might never get past it.
    others.push_back(std::make_unique<PtyPair>());
    return others.back()->slave() == path;
  })) << "the number was never given out again";
  const PtyPair& owner = *others.back();
  line.write(7);
  // Three times as long as the line waits between looks for its device.
  EXPECT_FALSE(eventually([&] { return !line.silent(); }, std::chrono::milliseconds(750)));
  EXPECT_TRUE(owner.read(1, std::chrono::milliseconds(100)).empty())
      << "a byte went to another program's terminal";
}

}  // namespace

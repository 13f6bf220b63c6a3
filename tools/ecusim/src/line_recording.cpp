/*
 * Reads a recorded serial trace and picks the device to replay. read_line_trace() sorts the bytes
 * by device, and answered_line() then selects the line an ECU answered on. Malformed or ambiguous
 * input ends in a BadRecording with a message for the user.
 */
#include "ecusim/line_recording.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ecusim {

namespace {

constexpr Micros kMicrosPerMilli = 1000;

// Succeeds only if the whole text is a number; in base 16 a "0x" prefix is not accepted.
template <typename Number>
bool number(std::string_view text, Number& value, int base = 10) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

// Devices are listed in order of first appearance and their bytes in file order; times are not
// checked for rising. The first malformed line ends the reading.
std::vector<RecordedLine> read_line_trace(std::istream& in, const std::string& name) {
  std::vector<RecordedLine> lines;
  std::string text;
  for (std::size_t line_number = 1; std::getline(in, text); ++line_number) {
    // getline() leaves the carriage return of a Windows line ending, which would spoil the hex
    // field.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    // Builds the exception without throwing it, so the throw stays visible at each check.
    auto bad = [&](const std::string& why) {
      return BadRecording(name + ":" + std::to_string(line_number) + ": " + why +
                          " (a line of a ZEL_TRACE file is \"<ms> <device> <in|out> <hex byte>\")");
    };
    // The device is everything between the time and the last two fields: a path may hold
    // blanks.
    const std::size_t first_blank = text.find(' ');
    const std::size_t last_blank = text.rfind(' ');
    // In "12 /dev/my port in 1b" this is the blank before "in", leaving "/dev/my port" as the
    // device. In "12 in 1b" it is also the first blank, so the line has too few fields.
    const std::size_t middle_blank =
        last_blank == std::string::npos ? std::string::npos : text.rfind(' ', last_blank - 1);
    if (first_blank == std::string::npos || middle_blank == std::string::npos || middle_blank <= first_blank)
      throw bad("too few fields");
    const std::string_view all(text);
    // These views point into text and hold only for this pass; the device is copied because it is
    // kept.
    const std::string_view ms = all.substr(0, first_blank);
    const std::string device(all.substr(first_blank + 1, middle_blank - first_blank - 1));
    const std::string_view direction = all.substr(middle_blank + 1, last_blank - middle_blank - 1);
    const std::string_view hex = all.substr(last_blank + 1);
    long long milliseconds = 0;
    unsigned value = 0;
    if (!number(ms, milliseconds) || milliseconds < 0) throw bad("the time is not a number of milliseconds");
    if (device.empty()) throw bad("no device");
    if (direction != "in" && direction != "out") throw bad("the direction is neither in nor out");
    // The length is checked separately, as a single digit would parse as well.
    if (hex.size() != 2 || !number(hex, value, 16)) throw bad("the byte is not two hex digits");

    auto it =
        std::find_if(lines.begin(), lines.end(), [&](const RecordedLine& l) { return l.device == device; });
    // insert() returns an iterator that is valid even if the vector has moved its storage.
    if (it == lines.end()) it = lines.insert(lines.end(), RecordedLine{device, {}});
    it->bytes.push_back(
        {milliseconds * kMicrosPerMilli, direction == "out", static_cast<std::uint8_t>(value)});
  }
  // The loop stops at the end of the input and on a read error alike; bad() tells them apart.
  if (in.bad()) throw BadRecording(name + ": cannot be read: " + std::strerror(errno));
  return lines;
}

std::vector<RecordedLine> read_line_trace_file(const std::string& path) {
  // Cleared first so that an old error is not reported. If opening fails without setting errno,
  // the message falls back to "no such file".
  errno = 0;
  std::ifstream in(path);
  if (!in) throw BadRecording(path + ": cannot be read: " + std::strerror(errno != 0 ? errno : ENOENT));
  return read_line_trace(in, path);
}

// The result refers into lines, which must outlive it. A named device is accepted even if it only
// sent bytes; without a name, exactly one device must have received some.
const RecordedLine& answered_line(const std::vector<RecordedLine>& lines, const std::string& device,
                                  const std::string& name) {
  if (!device.empty()) {
    for (const RecordedLine& l : lines)
      if (l.device == device) return l;
    throw BadRecording(name + ": no byte of device " + device + " in the recording");
  }
  std::vector<const RecordedLine*> answered;
  for (const RecordedLine& l : lines)
    if (std::any_of(l.bytes.begin(), l.bytes.end(), [](const RecordedByte& b) { return !b.from_pc; }))
      answered.push_back(&l);
  if (answered.size() == 1) return *answered.front();
  if (answered.empty())
    throw BadRecording(name + ": no ECU answered in the recording: it holds no received byte");
  std::string names;
  for (const RecordedLine* l : answered) names += " " + l->device;
  // substr(1) drops the blank in front of the first name.
  throw BadRecording(name + ": more than one device received bytes (" + names.substr(1) +
                     "); choose one with --replay-device");
}

}  // namespace ecusim

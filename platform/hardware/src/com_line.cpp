#include "platform/com_line.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/line_trace.h"
#include "platform/windows_handle.h"

namespace platform {

namespace {

// The reasons a port is not there, in the words the Linux build gives for a device: the C
// runtime's own texts for these conditions differ from one runtime to the next.
class PortCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "serial port"; }
  std::string message(int condition) const override {
    switch (condition) {
      case ENOENT:
        return "No such file or directory";
      case EBUSY:
        return "Device or resource busy";
      case ENOTTY:
        return "Inappropriate ioctl for device";
      default:
        return std::generic_category().message(condition);
    }
  }
  std::error_condition default_error_condition(int condition) const noexcept override {
    return {condition, std::generic_category()};
  }
};

const std::error_category& port_category() {
  static const PortCategory category;
  return category;
}

std::system_error port_error(int condition, const std::string& name) {
  return std::system_error(condition, port_category(), name);
}

// What a failed open means to the technician: no such port, or another program has it.
std::system_error open_error(DWORD error, const std::string& name) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return port_error(ENOENT, name);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return port_error(EBUSY, name);
    default:
      return std::system_error(static_cast<int>(error), std::system_category(), name);
  }
}

// "COM5" names the device \\.\COM5; a name that already is a device path stays as it is.
std::string device_path(const std::string& name) {
  if (name.rfind("\\\\", 0) == 0) return name;
  return "\\\\.\\" + name;
}

BYTE parity_code(char parity) {
  switch (parity) {
    case 'E':
      return EVENPARITY;
    case 'O':
      return ODDPARITY;
    case 'M':
      return MARKPARITY;
    case 'S':
      return SPACEPARITY;
    default:
      return NOPARITY;
  }
}

HANDLE make_event() {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr)
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "event");
  return event;
}

// How often a line whose port has gone looks for it again.
constexpr std::chrono::milliseconds kLookAgainAfter{250};

}  // namespace

ComLine::ComLine(std::string name, MachineLoop* loop)
    : PacedLine(loop),
      name_(std::move(name)),
      trace_(LineTrace::from_environment()),
      read_event_(make_event()),
      write_event_(make_event()),
      burst_event_(make_event()) {
  std::lock_guard lock(mutex_);
  try {
    open_port_locked();
  } catch (...) {
    for (HANDLE event : {read_event_, write_event_, burst_event_}) ::CloseHandle(event);
    throw;
  }
  read_source_ = this->loop().watch(handle_as_descriptor(read_event_), MachineLoop::kReadable,
                                    [this](std::uint32_t) { on_read_event(); });
  write_source_ = this->loop().watch(handle_as_descriptor(write_event_), MachineLoop::kReadable,
                                     [this](std::uint32_t) { on_write_event(); });
  start_reading_locked();
}

ComLine::~ComLine() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;  // from here on nothing is started or armed again
  }
  // Waits for a handler of the line that is running now.
  loop().unwatch(read_source_);
  loop().unwatch(write_source_);
  {
    std::lock_guard lock(mutex_);
    if (reopening_) loop().cancel(reopening_);
  }
  stop_delivering();
  {
    std::lock_guard lock(mutex_);
    close_port_locked();
  }
  for (HANDLE event : {read_event_, write_event_, burst_event_}) ::CloseHandle(event);
}

void ComLine::open_port_locked() {
  HANDLE port = ::CreateFileA(device_path(name_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) throw open_error(::GetLastError(), name_);
  DCB state{};
  state.DCBlength = sizeof state;
  if (::GetFileType(port) != FILE_TYPE_CHAR || !::GetCommState(port, &state)) {
    // Wine opens a port whose mapping leads nowhere (a device that has gone) as a handle of
    // no known type: no port is there. A file, a pipe or the null device opens too, but it
    // is no port.
    const bool leads_nowhere = ::GetFileType(port) == FILE_TYPE_UNKNOWN;
    ::CloseHandle(port);
    throw port_error(leads_nowhere ? ENOENT : ENOTTY, name_);
  }
  port_ = port;
  // Reads wait for the byte asked for, however long; writes wait for the port to take them.
  COMMTIMEOUTS timeouts{};
  ::SetCommTimeouts(port_, &timeouts);
  configure_locked();
  // A port opened fresh holds nothing from before: a reply that an earlier user of the port
  // left unread, or bytes it never got to send, would be taken for this session's traffic.
  ::PurgeComm(port_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
}

void ComLine::close_port_locked() {
  if (port_ == INVALID_HANDLE_VALUE) return;
  ::CancelIoEx(port_, nullptr);
  DWORD moved = 0;
  if (reading_) ::GetOverlappedResult(port_, &read_op_, &moved, TRUE);
  if (writing_) ::GetOverlappedResult(port_, &write_op_, &moved, TRUE);
  reading_ = false;
  writing_ = false;
  in_flight_.clear();
  ::CloseHandle(port_);
  port_ = INVALID_HANDLE_VALUE;
}

void ComLine::apply(const LineSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  if (!silent_) configure_locked();
}

void ComLine::configure_locked() {
  DCB state{};
  state.DCBlength = sizeof state;
  if (!::GetCommState(port_, &state)) return;  // the port is gone; the next read will tell
  state.BaudRate = settings_.baud;
  state.ByteSize = static_cast<BYTE>(settings_.data_bits);
  state.Parity = parity_code(settings_.parity);
  state.fParity = settings_.parity != 'N';
  state.StopBits = settings_.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  state.fBinary = TRUE;
  // No flow control: the driver paces itself, and the ECU drives no handshake lines.
  state.fOutxCtsFlow = FALSE;
  state.fOutxDsrFlow = FALSE;
  state.fDsrSensitivity = FALSE;
  state.fOutX = FALSE;
  state.fInX = FALSE;
  state.fNull = FALSE;
  state.fErrorChar = FALSE;
  state.fAbortOnError = FALSE;
  // DTR and RTS are the UART's to drive (EscapeCommFunction); the port keeps them as they are.
  state.fDtrControl = DTR_CONTROL_ENABLE;
  state.fRtsControl = RTS_CONTROL_ENABLE;
  ::SetCommState(port_, &state);
  drive_modem_lines_locked();
}

void ComLine::set_modem_lines(bool dtr, bool rts) {
  std::lock_guard lock(mutex_);
  modem_wanted_ = {dtr, rts};
  drive_modem_lines_locked();
}

void ComLine::drive_modem_lines_locked() {
  if (!modem_wanted_ || !modem_lines_ || silent_ || port_ == INVALID_HANDLE_VALUE) return;
  auto [dtr, rts] = *modem_wanted_;
  for (DWORD function : {dtr ? SETDTR : CLRDTR, rts ? SETRTS : CLRRTS}) {
    if (!::EscapeCommFunction(port_, function)) {
      modem_lines_ = false;  // a mapped terminal has no modem lines: nothing to drive
      return;
    }
  }
}

void ComLine::write(std::uint8_t byte) {
  std::lock_guard lock(mutex_);
  if (silent_ || stopping_) return;
  to_send_.push_back(byte);
  // The byte goes to the port at once, from the caller: a hop through the loop would add a
  // wake-up to every character. While a write is in flight the byte waits for its end.
  if (!writing_) start_writing_locked();
}

bool ComLine::silent() const {
  std::lock_guard lock(mutex_);
  return silent_;
}

bool ComLine::has_modem_lines() const {
  std::lock_guard lock(mutex_);
  return modem_lines_;
}

void ComLine::start_reading_locked() {
  if (reading_ || silent_ || stopping_ || backlog_room_locked() == 0) return;
  read_op_ = OVERLAPPED{};
  read_op_.hEvent = read_event_;
  ::ResetEvent(read_event_);
  // Done at once or later, the read's end sets its event: the loop takes it from there.
  if (!::ReadFile(port_, &read_byte_, 1, nullptr, &read_op_) && ::GetLastError() != ERROR_IO_PENDING) {
    fall_silent_locked();
    return;
  }
  reading_ = true;
}

void ComLine::on_read_event() {
  std::unique_lock lock(mutex_);
  if (!reading_ || stopping_) {
    ::ResetEvent(read_event_);  // an event left set by a read the line has finished
    return;
  }
  DWORD got = 0;
  if (!::GetOverlappedResult(port_, &read_op_, &got, FALSE)) {
    if (::GetLastError() == ERROR_IO_INCOMPLETE) return;
    reading_ = false;
    fall_silent_locked();
    return;
  }
  reading_ = false;
  // A read that asks for a byte and waits for ever ends with none only when the far end is gone.
  if (got == 0) {
    fall_silent_locked();
    return;
  }
  finish_reading_locked();
  start_reading_locked();
  deliver_due(lock);
}

void ComLine::finish_reading_locked() {
  const Steady::time_point read = Steady::now();
  std::uint8_t bytes[256];
  bytes[0] = read_byte_;
  std::size_t count = 1;
  DWORD errors = 0;
  COMSTAT status{};
  if (::ClearCommError(port_, &errors, &status) && status.cbInQue > 0) {
    DWORD more = static_cast<DWORD>(
        std::min<std::size_t>({status.cbInQue, sizeof bytes - 1, backlog_room_locked() - 1}));
    OVERLAPPED burst{};
    burst.hEvent = burst_event_;
    DWORD got = 0;
    // The bytes are there: the read ends at once, even where the port says it is pending.
    if (more > 0 &&
        (::ReadFile(port_, bytes + 1, more, nullptr, &burst) || ::GetLastError() == ERROR_IO_PENDING) &&
        ::GetOverlappedResult(port_, &burst, &got, TRUE)) {
      count += got;
    }
  }
  take_in_locked(bytes, count, read);
  for (std::size_t i = 0; i < count && trace_; ++i) trace_->record(name_, LineTrace::Direction::in, bytes[i]);
}

void ComLine::backlog_changed_locked() { start_reading_locked(); }

void ComLine::start_writing_locked() {
  if (writing_ || to_send_.empty() || silent_ || stopping_) return;
  in_flight_.assign(to_send_.begin(), to_send_.end());
  to_send_.clear();
  write_op_ = OVERLAPPED{};
  write_op_.hEvent = write_event_;
  ::ResetEvent(write_event_);
  if (!::WriteFile(port_, in_flight_.data(), static_cast<DWORD>(in_flight_.size()), nullptr, &write_op_) &&
      ::GetLastError() != ERROR_IO_PENDING) {
    in_flight_.clear();
    fall_silent_locked();
    return;
  }
  writing_ = true;
}

void ComLine::on_write_event() {
  std::lock_guard lock(mutex_);
  if (!writing_ || stopping_) {
    ::ResetEvent(write_event_);
    return;
  }
  DWORD put = 0;
  if (!::GetOverlappedResult(port_, &write_op_, &put, FALSE)) {
    if (::GetLastError() == ERROR_IO_INCOMPLETE) return;
    writing_ = false;
    in_flight_.clear();
    fall_silent_locked();
    return;
  }
  writing_ = false;
  finish_writing_locked();
  if (to_send_.empty()) {
    ::ResetEvent(write_event_);
    return;
  }
  start_writing_locked();
}

void ComLine::finish_writing_locked() {
  for (std::uint8_t byte : in_flight_) {
    if (trace_) trace_->record(name_, LineTrace::Direction::out, byte);
  }
  in_flight_.clear();
}

void ComLine::fall_silent_locked() {
  silent_ = true;
  to_send_.clear();
  // Let go of the port on the loop, whichever thread found it gone: an adapter's port is not
  // freed while it is held open.
  look_for_port_at(Steady::now());
}

void ComLine::look_for_port_at(Steady::time_point when) {
  if (stopping_ || reopening_) return;
  reopening_ = loop().at(when, [this] {
    std::lock_guard lock(mutex_);
    reopening_ = 0;
    if (silent_ && !stopping_) look_for_port_locked();
  });
}

void ComLine::look_for_port_locked() {
  close_port_locked();
  try {
    open_port_locked();
  } catch (const std::system_error&) {
    look_for_port_at(Steady::now() + kLookAgainAfter);
    return;
  }
  silent_ = false;
  modem_lines_ = true;
  drive_modem_lines_locked();
  start_reading_locked();
}

}  // namespace platform

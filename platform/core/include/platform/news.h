#pragma once
// News that ends a short pause of the program early: the serial interrupt handler took a byte
// from a UART, or a key reached the keyboard buffer. News counts from the program's last look
// at what it is about (the driver's counts are read under the interrupt flag, so taking the
// flag is a look at the line; kbhit and getch are looks at the keyboard): a pause that begins
// with news the program has not looked at yet ends at once, and one that sleeps ends when news
// comes.
//
// On the virtual clock the line's news is announced from the clock's events, and scripted keys
// are news from the time they fall due, which the console tells through set_next_key_due.
#include "platform/clock.h"

namespace platform {

enum class News { line, keyboard };

// Announces news. Any thread may call it; it costs an atomic increment while the program is
// not sleeping in a pause.
void announce(News news);
// The program looks at what `news` is about: what was announced before this is no longer news.
void looked_at(News news);
// True when news has come since the program last looked.
bool news_waiting();

// When the next scripted key falls due after virtual time `after`, or -1 when none does.
using NextKeyDue = Micros (*)(Micros after);
void set_next_key_due(NextKeyDue next_key_due);
// The virtual time from which a scripted key falling due is news, or -1 when no key is due
// before `until`.
Micros key_news_time(Micros until);

}  // namespace platform

/*
 * Shows the failure text in graphics mode, waits for a key and ends the program; callers count on
 * it not returning.
 */
#include "installer/polacco.h"
#include "messages/installazione.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/program.h"

void Uscita() {
  cleardevice();
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  StampaStringa(testi_installazione.impossibile_installare, getmaxx() / 2, getmaxy() / 2);
  getch();
  closegraph();
  platform::end_program(1);
}

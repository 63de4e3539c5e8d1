#include "view/error_box.h"

#include "platform/files.h"
#include "platform/timer.h"

// FIXME: no jingle and no window yet.
void error_beep() { delay_ms(2000); }

bool report_io_error() { return take_io_result() != 0; }

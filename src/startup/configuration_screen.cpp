#include "platform/video.h"
#include "startup/startup.h"

// FIXME: the screen itself is not drawn yet; only the video question runs.
bool show_configuration_screen() { return video_choose_mode(); }

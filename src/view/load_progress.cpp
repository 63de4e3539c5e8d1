/*
 * Draws one frame a call and steps the caller's counter; the mask keeps any value within the
 * table.
 */
#include "view/load_progress.h"

#include "platform/video.h"

void show_load_progress(int& progress) {
  const LoadProgressFrame& frame = kLoadProgress[progress & (kLoadProgressFrames - 1)];
  screen_write(69, 5, frame.colour, frame.text);
  progress = (progress + 1) % kLoadProgressFrames;
  present_progress(ProgressStep::kLater);
}

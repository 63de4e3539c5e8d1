/*
 * Defines the pointer every layer calls through, null until one is installed.
 */
#include "platform/backend.h"

Backend* backend = nullptr;

/*
 * Defines the lcQurdex logging category; its debug messages are off by default.
 */
#include "common/log.h"

Q_LOGGING_CATEGORY(lcQurdex, "qurdex", QtInfoMsg)

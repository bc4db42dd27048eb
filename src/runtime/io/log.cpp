/*
 * Debug messages, being below info level, are off by default in this category.
 */
#include "runtime/io/log.h"

Q_LOGGING_CATEGORY(lcQurdex, "qurdex", QtInfoMsg)

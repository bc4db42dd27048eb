/*
 * Defines the one shared object that the extern declaration refers to.
 */
#include "runtime/ui/message.h"

Message message;

// Must not compile: the capture does not link the registries.
#include "capture/udtmCapturaCheque.h"
#include "registries/udtmAssociado.h"

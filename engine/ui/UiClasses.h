#pragma once
/// The program's registration list looks for this name; the area's header is Ui.h.
#include "engine/ui/Ui.h"

// All UI widgets in one include.
#pragma once

#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/image_view.h"
#include "engine/ui/layout.h"
#include "engine/ui/list_view.h"
#include "engine/ui/page_view.h"
#include "engine/ui/page_view_indicator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_field.h"
#include "engine/ui/text_input_hook.h"
#include "engine/ui/widget.h"

/* Resource ids shared by the program's code and its resource script. */
#pragma once

#define APP_ICON_ID 101

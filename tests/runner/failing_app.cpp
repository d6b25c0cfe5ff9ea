// A stand-in application whose start fails.
#include "host_api/app_entry.h"

int brevanto_app_main(const UiHostAppStart *)
{
    return 1;
}

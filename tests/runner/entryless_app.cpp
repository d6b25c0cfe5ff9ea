// A library that loads but is no application: it has no entry.
extern "C" __attribute__((visibility("default"))) int not_an_application_entry()
{
    return 0;
}

/* The floor of `orlix list` and `orlix --version`: start hidapi, take one snapshot of every
 * HID interface, release it, exit. Nothing else. */
#include <hidapi/hidapi.h>

int main(void) {
    if (hid_init() != 0) return 1;
    struct hid_device_info* all = hid_enumerate(0, 0);
    hid_free_enumeration(all);
    hid_exit();
    return 0;
}

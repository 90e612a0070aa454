/* The floor of a device command: start hidapi, take the snapshot, open the first interface of
 * the given vendor and product, then N exchanges of one 91-byte feature report each (write,
 * pause, read), close, exit. No parsing, no formatting, no checks beyond the calls' results.
 *
 * usage: exchange VID PID N [PAUSE_US]   (VID and PID in hex; the pause defaults to 800 us) */
#include <hidapi/hidapi.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 2;
    const unsigned short vid = (unsigned short)strtoul(argv[1], NULL, 16);
    const unsigned short pid = (unsigned short)strtoul(argv[2], NULL, 16);
    const int n = atoi(argv[3]);
    const long pause_us = argc == 5 ? atol(argv[4]) : 800;

    if (hid_init() != 0) return 1;
    struct hid_device_info* all = hid_enumerate(0, 0);
    hid_device* dev = NULL;
    for (struct hid_device_info* d = all; d != NULL; d = d->next) {
        if (d->vendor_id == vid && d->product_id == pid && d->interface_number == 0) {
            dev = hid_open_path(d->path);
            break;
        }
    }
    hid_free_enumeration(all);
    if (dev == NULL) return 1;

    unsigned char report[91];
    for (int i = 0; i < n; ++i) {
        /* A firmware-version request, so that a real mouse would answer too. */
        memset(report, 0, sizeof report);
        report[2] = 0x1f; /* transaction id */
        report[6] = 0x02; /* data size */
        report[7] = 0x00; /* command class */
        report[8] = 0x81; /* command id */
        report[89] = 0x02 ^ 0x00 ^ 0x81;
        if (hid_send_feature_report(dev, report, sizeof report) != (int)sizeof report) return 1;
        struct timespec left = {pause_us / 1000000, (pause_us % 1000000) * 1000};
        while (nanosleep(&left, &left) == -1 && errno == EINTR) {
        }
        memset(report, 0, sizeof report);
        if (hid_get_feature_report(dev, report, sizeof report) < 90) return 1;
    }
    hid_close(dev);
    hid_exit();
    return 0;
}

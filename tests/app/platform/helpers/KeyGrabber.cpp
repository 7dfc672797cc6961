// A second X client for the shortcut tests: it grabs one combination on the root window
// (only the plain variant, without the Lock/NumLock variants), prints "grabbed" or
// "taken", then "pressed" for every press it receives. It lets go and exits when its
// standard input closes.
//   fexlo-test-grabber <keysym name> <modifier mask>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || std::strlen(argv[1]) != 1 || argv[1][0] < 'a' || argv[1][0] > 'z') {
        std::fprintf(stderr, "usage: %s <letter> <modifier mask>\n", argv[0]);
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, XK_a + (argv[1][0] - 'a'));
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    const uint16_t mask = uint16_t(std::strtoul(argv[2], nullptr, 0));
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_grab_key_checked(c, 0, root, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::printf(error ? "taken\n" : "grabbed\n");
    std::fflush(stdout);
    std::free(error);

    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    while (true) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            if ((event->response_type & ~0x80) == XCB_KEY_PRESS) {
                std::printf("pressed\n");
                std::fflush(stdout);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            break;
        if (::poll(fds, 2, -1) < 0)
            break;
        if (fds[1].revents) {
            char buffer[64];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                break;
        }
    }
    xcb_disconnect(c);
    return 0;
}

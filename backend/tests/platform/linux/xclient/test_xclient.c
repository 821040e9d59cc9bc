/* A small X client for the desktop binding's tests: top-level windows (one unless --windows says more) whose
 * title (and the property and encoding it comes in), class, process id, size steps, icon, type, initial state
 * and close behaviour the test chooses. It prints each
 * window's id once that window is mapped, then serves its events until the server goes or a close request
 * ends it. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Interns with only_if_exists False, so a name the server has not seen yet is created rather than
   coming back as None. */
static Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

/* Replaces the named property with count 32-bit CARDINAL items. Xlib takes format-32 data as an
   array of long, so every caller passes longs. */
static void set_cardinals(Display* display, Window window, const char* property, const long* items, int count) {
    XChangeProperty(display, window, atom(display, property), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)items, count);
}

int main(int argc, char** argv) {
    const char* title = "test window";
    const char* latin1_title = NULL;
    const char* compound_title = NULL;
    /* nul_at of -1 leaves the title whole. with_protocols starts on, so WM_DELETE_WINDOW is
       offered unless --no-protocols is given. */
    int empty_net_name = 0, nul_at = -1, with_protocols = 1;
    /* Zero means the client's own process id is published instead. */
    long claimed_pid = 0;
    int step_width = 0, step_height = 0, base_width = 0, base_height = 0;
    const char* instance = "test-xclient";
    const char* class_name = "TestXClient";
    const char* type = NULL;
    int width = 400, height = 300, x = 50, y = 50;
    int with_pid = 1, ignore_delete = 0, skip_taskbar = 0, iconic = 0, maximized = 0, undecorated = 0, windows = 1;
    long gtk_frame[4] = {0, 0, 0, 0};
    int with_gtk_frame = 0;
    long strut_top = 0;
    /* Each --icon adds one block: width, height, then width*height pixels, as _NET_WM_ICON lays
       them out. icon_items counts the longs stored so far. */
    long* icons = NULL;
    int icon_items = 0;

    for (int i = 1; i < argc; ++i) {
        /* An option given last with no value reads an empty string instead of running past argv. */
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (strcmp(argv[i], "--title") == 0) {
            title = next, ++i;
        } else if (strcmp(argv[i], "--latin1-title") == 0) {
            latin1_title = next, ++i;
        } else if (strcmp(argv[i], "--compound-title") == 0) {
            compound_title = next, ++i;
        } else if (strcmp(argv[i], "--empty-net-name") == 0) {
            empty_net_name = 1;
        } else if (strcmp(argv[i], "--nul-at") == 0) {
            nul_at = atoi(next), ++i;
        } else if (strcmp(argv[i], "--no-protocols") == 0) {
            with_protocols = 0;
        } else if (strcmp(argv[i], "--claimed-pid") == 0) {
            claimed_pid = atol(next), ++i;
        } else if (strcmp(argv[i], "--size-steps") == 0) {
            /* STEPxSTEP+BASE+BASE */
            sscanf(next, "%dx%d+%d+%d", &step_width, &step_height, &base_width, &base_height), ++i;
        } else if (strcmp(argv[i], "--class") == 0) {
            class_name = next, ++i;
        } else if (strcmp(argv[i], "--type") == 0) {
            type = next, ++i;
        } else if (strcmp(argv[i], "--geometry") == 0) {
            /* Same layout as --size-steps: "640x480+10+20" is 640 by 480 at (10, 20). */
            sscanf(next, "%dx%d+%d+%d", &width, &height, &x, &y), ++i;
        } else if (strcmp(argv[i], "--no-pid") == 0) {
            with_pid = 0;
        } else if (strcmp(argv[i], "--ignore-delete") == 0) {
            ignore_delete = 1;
        } else if (strcmp(argv[i], "--skip-taskbar") == 0) {
            skip_taskbar = 1;
        } else if (strcmp(argv[i], "--iconic") == 0) {
            iconic = 1;
        } else if (strcmp(argv[i], "--maximized") == 0) {
            maximized = 1;
        } else if (strcmp(argv[i], "--undecorated") == 0) {
            undecorated = 1;
        } else if (strcmp(argv[i], "--windows") == 0) {
            windows = atoi(next), ++i;
        } else if (strcmp(argv[i], "--gtk-frame") == 0) {
            /* Four comma-separated longs, published as _GTK_FRAME_EXTENTS in the order given. */
            sscanf(next, "%ld,%ld,%ld,%ld", &gtk_frame[0], &gtk_frame[1], &gtk_frame[2], &gtk_frame[3]), ++i;
            with_gtk_frame = 1;
        } else if (strcmp(argv[i], "--strut-top") == 0) {
            strut_top = atol(next), ++i;
        } else if (strcmp(argv[i], "--icon") == 0) {
            /* WIDTHxHEIGHT:ARGB, every pixel the same */
            unsigned long w = 0, h = 0, argb = 0;
            sscanf(next, "%lux%lu:%lx", &w, &h, &argb), ++i;
            /* Makes room for two size items and w*h pixels after what earlier --icon options
               stored. A 2x3 icon adds 2 + 6 = 8 items. */
            icons = realloc(icons, sizeof(long) * (size_t)(icon_items + 2 + (int)(w * h)));
            icons[icon_items++] = (long)w;
            icons[icon_items++] = (long)h;
            for (unsigned long p = 0; p < w * h; ++p) icons[icon_items++] = (long)argb;
        }
    }

    /* Compound text is made from UTF-8 in a UTF-8 locale. */
    setlocale(LC_ALL, "C.UTF-8");
    Display* display = XOpenDisplay(NULL);
    /* Exit code 2 means no X server could be reached. Code 3 is kept for a compound title that
       cannot be converted. */
    if (display == NULL) return 2;
    /* A --windows of zero, a negative number or text that atoi cannot read all give one window. */
    if (windows < 1) windows = 1;
    Atom delete_window = atom(display, "WM_DELETE_WINDOW");
    /* Counts the windows still open. The final loop ends the program when the last one is
       destroyed. */
    int open = windows;
    for (int n = 0; n < windows; ++n) {
        /* Every window gets the same position and size, no border and a white background. */
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, (unsigned)width,
                                            (unsigned)height, 0, 0, WhitePixel(display, DefaultScreen(display)));
        XSizeHints hints;
        memset(&hints, 0, sizeof hints);
        /* The position is marked both user- and program-given, so the window manager is asked to
           keep x and y. */
        hints.flags = USPosition | PPosition;
        hints.x = x;
        hints.y = y;
        if (step_width > 0 && step_height > 0) {
            /* PBaseSize goes with the increments, so sizes are counted as base + k * step. */
            hints.flags |= PResizeInc | PBaseSize;
            hints.width_inc = step_width;
            hints.height_inc = step_height;
            hints.base_width = base_width;
            hints.base_height = base_height;
        }
        XSetWMNormalHints(display, window, &hints);
        /* Only the initial state is set. Mapping the window then asks the window manager to start
           it iconified. */
        if (iconic) {
            XWMHints wm_hints;
            memset(&wm_hints, 0, sizeof wm_hints);
            wm_hints.flags = StateHint;
            wm_hints.initial_state = IconicState;
            XSetWMHints(display, window, &wm_hints);
        }

        /* More than one window: each title carries its number. */
        char numbered[512];
        /* The compound title wins over the Latin-1 title, which wins over --title. Only one of the
           three naming branches below runs. */
        const char* own_title = compound_title != NULL ? compound_title : latin1_title != NULL ? latin1_title : title;
        if (windows > 1) {
            /* For example, "test window" on the second of three windows becomes "test window 2". */
            snprintf(numbered, sizeof numbered, "%s %d", own_title, n + 1);
            own_title = numbered;
        }
        Atom net_wm_name = atom(display, "_NET_WM_NAME");
        Atom utf8_string = atom(display, "UTF8_STRING");
        if (compound_title != NULL) {
            /* The older name only, in compound text, as some terminals publish their titles. */
            XTextProperty text;
            char* list[] = {(char*)own_title};
            /* If conversion fails the program exits with 3 before this window is mapped, so no id
               is printed for it. */
            if (Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &text) != Success) return 3;
            XSetWMName(display, window, &text);
            /* The property is already sent to the server, so the converted buffer is freed
               straight away. */
            XFree(text.value);
        } else if (latin1_title != NULL) {
            /* WM_NAME is stored as STRING. _NET_WM_NAME is written only with --empty-net-name, and
               then with zero length beside the filled older name. */
            XStoreName(display, window, own_title);
            if (empty_net_name)
                XChangeProperty(display, window, net_wm_name, utf8_string, 8, PropModeReplace,
                                (const unsigned char*)"", 0);
        } else {
            /* WM_NAME gets a different text than _NET_WM_NAME, so a reader that takes the older
               property shows "fallback title" instead of the chosen one. */
            XStoreName(display, window, "fallback title");
            char named[512];
            snprintf(named, sizeof named, "%s", own_title);
            /* The length is taken before the NUL is written, so the property still spans the whole
               title with the NUL inside it. A nul_at at or past the end changes nothing. */
            int length = (int)strlen(named);
            /* A NUL inside the title, where the test says. */
            if (nul_at >= 0 && nul_at < length) named[nul_at] = '\0';
            XChangeProperty(display, window, net_wm_name, utf8_string, 8, PropModeReplace,
                            (const unsigned char*)named, length);
        }
        XClassHint class_hint = {(char*)instance, (char*)class_name};
        XSetClassHint(display, window, &class_hint);
        if (with_pid) {
            /* --claimed-pid lets a test publish a process id other than this client's own. */
            long pid = claimed_pid != 0 ? claimed_pid : (long)getpid();
            set_cardinals(display, window, "_NET_WM_PID", &pid, 1);
        }
        if (type != NULL) {
            char type_name[128];
            /* For example, --type DOCK gives _NET_WM_WINDOW_TYPE_DOCK. */
            snprintf(type_name, sizeof type_name, "_NET_WM_WINDOW_TYPE_%s", type);
            long type_atom = (long)atom(display, type_name);
            XChangeProperty(display, window, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                            (const unsigned char*)&type_atom, 1);
        }
        /* Three slots: one for skip-taskbar and two for maximized, the most that can be set
           together. */
        long states[3];
        int state_count = 0;
        if (skip_taskbar) states[state_count++] = (long)atom(display, "_NET_WM_STATE_SKIP_TASKBAR");
        if (maximized) {
            states[state_count++] = (long)atom(display, "_NET_WM_STATE_MAXIMIZED_VERT");
            states[state_count++] = (long)atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        if (state_count > 0) {
            XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                            (const unsigned char*)states, state_count);
        }
        if (undecorated) {
            /* Motif hints: flags (decorations), functions, decorations (none), input mode, status. */
            long motif[5] = {2, 0, 0, 0, 0};
            /* The property's type is its own atom. */
            XChangeProperty(display, window, atom(display, "_MOTIF_WM_HINTS"), atom(display, "_MOTIF_WM_HINTS"), 32,
                            PropModeReplace, (const unsigned char*)motif, 5);
        }
        if (with_gtk_frame) set_cardinals(display, window, "_GTK_FRAME_EXTENTS", gtk_frame, 4);
        if (strut_top > 0) {
            /* In the partial strut layout the third item is the top thickness, and the tenth and
               ninth items give the x range it covers. So strut_top pixels are reserved along the
               top edge from column 0 to the screen's last column, and nothing on the other edges. */
            long strut[12] = {0, 0, strut_top, 0, 0, 0, 0, 0, 0, DisplayWidth(display, DefaultScreen(display)) - 1, 0, 0};
            set_cardinals(display, window, "_NET_WM_STRUT_PARTIAL", strut, 12);
        }
        /* The same icon list is put on every window. */
        if (icon_items > 0) set_cardinals(display, window, "_NET_WM_ICON", icons, icon_items);
        /* Without WM_DELETE_WINDOW in WM_PROTOCOLS, the window manager has no close request to
           send for the final loop to answer. */
        if (with_protocols) XSetWMProtocols(display, window, &delete_window, 1);

        /* An iconic window is not mapped on screen: it counts as shown once the window manager has it. */
        XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
        /* Input is selected before mapping, so the MapNotify cannot arrive before the client
           listens for it. */
        XMapWindow(display, window);
        Atom wm_state = atom(display, "WM_STATE");
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            /* While waiting, events for any other window, earlier ones included, are read and
               dropped. */
            if (event.xany.window != window) continue;
            if (event.type == MapNotify) break;
            /* An iconic window gets no MapNotify. The window manager writing WM_STATE on it shows
               the window has been taken over. */
            if (iconic && event.type == PropertyNotify && event.xproperty.atom == wm_state) break;
        }
        /* The id is printed in decimal, one line per window in the order they were made. It is
           flushed at once because a pipe to the test buffers stdout. */
        printf("%lu\n", (unsigned long)window);
        fflush(stdout);
    }

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        /* Only a close request is acted on; every other event is read and dropped. */
        if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == delete_window) {
            if (ignore_delete) {
                /* Says so, so that a test can tell the request came and was refused. */
                printf("close refused\n");
                fflush(stdout);
                /* The window stays and open is unchanged, so a refused close keeps the client
                   running. */
                continue;
            }
            /* Destroys the window the request names, which need not be the last one made. */
            XDestroyWindow(display, event.xclient.window);
            if (--open == 0) {
                XCloseDisplay(display);
                return 0;
            }
        }
    }
}

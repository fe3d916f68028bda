/* Opens the editors of two instances of an LV2 plug-in together, as a host
   reopening a session with both plug-in windows open does, with the system's
   lilv and Xlib: each editor in a window of the host's own, the host's loop
   giving the editors their idle calls. The second editor opens GAP_MS (none
   unless given) after the first; after HOLD_MS of idle calls the first closes
   while the second lives, then the second closes.

   Usage: lv2_two_editors BUNDLE_FOLDER PLUGIN_URI HOLD_MS [GAP_MS]

   Prints "closed" once both editors and instances are gone. A plug-in that
   takes the host down takes this program down with it. */

#include "lilv_bundle.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void writeToPlugin (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                           const void* buffer)
{
    (void) controller;
    (void) port;
    (void) size;
    (void) protocol;
    (void) buffer;
}

static int resizeWindow (LV2UI_Feature_Handle handle, int width, int height)
{
    (void) handle;
    (void) width;
    (void) height;
    return 0;
}

/* One editor: the host's window it sits in and the plug-in's UI in it. */
typedef struct
{
    Window window;
    Window widget;
    LV2UI_Handle ui;
    const LV2UI_Idle_Interface* idle;
} Editor;

static void pauseBriefly (void)
{
    const struct timespec step = { 0, 1000 * 1000 };
    nanosleep (&step, NULL);
}

/* Idle calls to the open editors, and the host's own X events taken, for
   `seconds`. Every 10 ms the editors' windows are exposed, as a window manager
   placing and stacking windows exposes them, and draw again. */
static void idleFor (Display* display, Editor* editors, int count, double seconds)
{
    const double end = secondsNow() + seconds;
    double nextExpose = 0.0;
    do
    {
        const int expose = secondsNow() >= nextExpose;
        if (expose)
            nextExpose = secondsNow() + 0.01;
        for (int i = 0; i < count; ++i)
            if (editors[i].ui != NULL)
            {
                if (editors[i].idle != NULL)
                    editors[i].idle->idle (editors[i].ui);
                if (expose && editors[i].widget != 0)
                    XClearArea (display, editors[i].widget, 0, 0, 0, 0, True);
            }
        XFlush (display);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
        pauseBriefly();
    } while (secondsNow() < end);
}

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        fprintf (stderr, "usage: %s BUNDLE_FOLDER PLUGIN_URI HOLD_MS [GAP_MS]\n", argv[0]);
        return 2;
    }
    const double hold = atof (argv[3]) / 1000.0;
    const double gap = argc > 4 ? atof (argv[4]) / 1000.0 : 0.0;

    Display* display = XOpenDisplay (NULL);
    if (display == NULL)
    {
        fprintf (stderr, "no X display\n");
        return 2;
    }

    UriMap uris = { NULL, 0 };
    LV2_URID_Map map = { &uris, mapUri };
    const int32_t blockLength = 512;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (&uris, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          mapUri (&uris, "http://lv2plug.in/ns/ext/atom#Int"), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL },
    };
    const LV2_Feature mapFeature = { LV2_URID__map, &map };
    const LV2_Feature optionsFeature = { LV2_OPTIONS__options, (void*) options };
    const LV2_Feature boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, NULL };
    const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, NULL };

    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = bundleOfFolder (world, argv[1]);
    LilvNode* pluginUri = lilv_new_uri (world, argv[2]);
    LilvNode* x11Ui = lilv_new_uri (world, LV2_UI__X11UI);
    lilv_world_load_bundle (world, bundle);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    if (plugin == NULL)
    {
        fprintf (stderr, "no plug-in %s in %s\n", argv[2], argv[1]);
        return 1;
    }

    /* The plug-in's X11 editor and the library that holds it. */
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    const LilvUI* x11 = NULL;
    LILV_FOREACH (uis, i, uis)
    {
        const LilvUI* ui = lilv_uis_get (uis, i);
        if (lilv_ui_is_a (ui, x11Ui))
            x11 = ui;
    }
    if (x11 == NULL)
    {
        fprintf (stderr, "the plug-in has no X11 editor\n");
        return 1;
    }
    char* uiPath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (x11)), NULL);
    void* uiLibrary = dlopen (uiPath, RTLD_NOW | RTLD_LOCAL);
    const LV2UI_DescriptorFunction uiDescriptors =
        uiLibrary != NULL ? (LV2UI_DescriptorFunction) dlsym (uiLibrary, "lv2ui_descriptor") : NULL;
    const LV2UI_Descriptor* uiDescriptor = NULL;
    for (uint32_t i = 0; uiDescriptors != NULL && (uiDescriptor = uiDescriptors (i)) != NULL; ++i)
        if (strcmp (uiDescriptor->URI, lilv_node_as_uri (lilv_ui_get_uri (x11))) == 0)
            break;
    if (uiDescriptor == NULL)
    {
        fprintf (stderr, "cannot load the editor from %s\n", uiPath);
        return 1;
    }
    char* bundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (x11)), NULL);

    enum
    {
        count = 2
    };
    LilvInstance* instances[count];
    Editor editors[count];
    memset (editors, 0, sizeof (editors));
    for (int i = 0; i < count; ++i)
    {
        instances[i] = lilv_plugin_instantiate (plugin, 48000.0, features);
        if (instances[i] == NULL)
        {
            fprintf (stderr, "the plug-in did not start\n");
            return 1;
        }
    }

    /* Both editors, one right after the other, each in a window of its own. */
    for (int i = 0; i < count; ++i)
    {
        Editor* editor = &editors[i];
        editor->window = XCreateSimpleWindow (display, DefaultRootWindow (display), 40 + 60 * i, 40 + 60 * i, 1000,
                                              640, 0, 0, 0);
        XStoreName (display, editor->window, i == 0 ? "first editor" : "second editor");
        XMapWindow (display, editor->window);
        /* The server knows the window before the plug-in, on a connection of
           its own, makes its window in it. */
        XSync (display, False);

        LV2UI_Resize resize = { NULL, resizeWindow };
        const LV2_Feature parentFeature = { LV2_UI__parent, (void*) (uintptr_t) editor->window };
        const LV2_Feature instanceFeature = { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instances[i]) };
        const LV2_Feature resizeFeature = { LV2_UI__resize, &resize };
        const LV2_Feature idleFeature = { LV2_UI__idleInterface, NULL };
        const LV2_Feature* uiFeatures[] = { &mapFeature,     &optionsFeature, &parentFeature,
                                            &instanceFeature, &resizeFeature, &idleFeature,
                                            NULL };
        LV2UI_Widget widget = NULL;
        editor->ui = uiDescriptor->instantiate (uiDescriptor, argv[2], bundlePath, writeToPlugin, NULL, &widget,
                                                uiFeatures);
        if (editor->ui == NULL)
        {
            fprintf (stderr, "editor %d did not open\n", i + 1);
            return 1;
        }
        editor->widget = (Window) (uintptr_t) widget;
        editor->idle = uiDescriptor->extension_data != NULL
                           ? uiDescriptor->extension_data (LV2_UI__idleInterface)
                           : NULL;
        idleFor (display, editors, count, gap);
    }

    idleFor (display, editors, count, hold);

    /* The first closes while the second lives, then the second. */
    for (int i = 0; i < count; ++i)
    {
        uiDescriptor->cleanup (editors[i].ui);
        editors[i].ui = NULL;
        XDestroyWindow (display, editors[i].window);
        XFlush (display);
        idleFor (display, editors, count, hold / 2.0);
    }
    for (int i = 0; i < count; ++i)
        lilv_instance_free (instances[i]);
    printf ("closed\n");
    fflush (stdout);

    lilv_uis_free (uis);
    lilv_free (uiPath);
    lilv_free (bundlePath);
    lilv_node_free (x11Ui);
    lilv_node_free (pluginUri);
    lilv_node_free (bundle);
    lilv_world_free (world);
    XCloseDisplay (display);
    freeUriMap (&uris);
    return 0;
}

/* Restores an LV2 plug-in from a state text and saves it again, as an LV2 host
   opening and saving a session does, with the system's lilv: the state is read
   from Turtle as a session holds it, restored into a new instance, then saved.

   Usage: lv2_state_restore BUNDLE_FOLDER PLUGIN_URI STATE_KEY TEXT_FILE SAVED_FILE

   TEXT_FILE holds the text to restore as the value of STATE_KEY (any line
   breaks in it reach the plug-in as they are); SAVED_FILE
   receives the text the plug-in saves under that key. It prints one line,
   "seconds <restore and save> peak_kb <largest resident size>". A plug-in that
   takes the host down takes this program down with it. */

#include "lilv_bundle.h"

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

/* The host's map of URIs to numbers. */
typedef struct
{
    char** uris;
    uint32_t count;
} UriMap;

static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    UriMap* map = handle;
    for (uint32_t i = 0; i < map->count; ++i)
        if (strcmp (map->uris[i], uri) == 0)
            return i + 1;
    map->uris = realloc (map->uris, (map->count + 1) * sizeof (char*));
    map->uris[map->count] = strdup (uri);
    return ++map->count;
}

static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    UriMap* map = handle;
    return urid >= 1 && urid <= map->count ? map->uris[urid - 1] : NULL;
}

/* `text` as the body of a Turtle string between double quotes: a line break,
   a tab, a quote or a backslash written as its escape, every other byte as it
   is. */
static char* turtleStringBody (const char* text)
{
    char* body = malloc (2 * strlen (text) + 1);
    char* out = body;
    for (const char* c = text; *c != 0; ++c)
    {
        const char* escape = *c == '\n'   ? "\\n"
                             : *c == '\r' ? "\\r"
                             : *c == '\t' ? "\\t"
                             : *c == '"'  ? "\\\""
                             : *c == '\\' ? "\\\\"
                                          : NULL;
        if (escape != NULL)
        {
            *out++ = escape[0];
            *out++ = escape[1];
        }
        else
            *out++ = *c;
    }
    *out = 0;
    return body;
}

static char* readWholeFile (const char* path)
{
    FILE* file = fopen (path, "rb");
    if (file == NULL)
        return NULL;
    fseek (file, 0, SEEK_END);
    const long size = ftell (file);
    fseek (file, 0, SEEK_SET);
    char* text = malloc ((size_t) size + 1);
    const size_t read = fread (text, 1, (size_t) size, file);
    text[read] = 0;
    fclose (file);
    return text;
}

/* What the plug-in stores under the key asked for. */
typedef struct
{
    LV2_URID key;
    char* value;
    size_t size;
} Saved;

static LV2_State_Status storeValue (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                    uint32_t type, uint32_t flags)
{
    (void) type;
    (void) flags;
    Saved* saved = handle;
    if (key == saved->key)
    {
        free (saved->value);
        saved->value = malloc (size + 1);
        memcpy (saved->value, value, size);
        saved->value[size] = 0;
        saved->size = size;
    }
    return LV2_STATE_SUCCESS;
}

static double secondsNow (void)
{
    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        fprintf (stderr, "usage: %s BUNDLE_FOLDER PLUGIN_URI STATE_KEY TEXT_FILE SAVED_FILE\n", argv[0]);
        return 2;
    }

    char* text = readWholeFile (argv[4]);
    if (text == NULL)
    {
        fprintf (stderr, "cannot read %s\n", argv[4]);
        return 2;
    }

    UriMap uris = { NULL, 0 };
    LV2_URID_Map map = { &uris, mapUri };
    LV2_URID_Unmap unmap = { &uris, unmapUri };
    const int32_t blockLength = 512;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (&uris, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          mapUri (&uris, "http://lv2plug.in/ns/ext/atom#Int"), &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL },
    };
    const LV2_Feature mapFeature = { LV2_URID__map, &map };
    const LV2_Feature unmapFeature = { LV2_URID__unmap, &unmap };
    const LV2_Feature optionsFeature = { LV2_OPTIONS__options, (void*) options };
    const LV2_Feature boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, NULL };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, NULL };

    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = bundleOfFolder (world, argv[1]);
    LilvNode* pluginUri = lilv_new_uri (world, argv[2]);
    lilv_world_load_bundle (world, bundle);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    if (plugin == NULL)
    {
        fprintf (stderr, "no plug-in %s in %s\n", argv[2], argv[1]);
        return 1;
    }

    LilvInstance* instance = lilv_plugin_instantiate (plugin, 48000.0, features);
    if (instance == NULL)
    {
        fprintf (stderr, "the plug-in did not start\n");
        return 1;
    }

    /* The state as a session file holds it. */
    const char* format = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                         "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                         "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                         "<urn:vell:session-state> a pset:Preset ;\n"
                         "    lv2:appliesTo <%s> ;\n"
                         "    state:state [ <%s> \"%s\" ] .\n";
    char* body = turtleStringBody (text);
    const size_t turtleSize = strlen (format) + strlen (argv[2]) + strlen (argv[3]) + strlen (body) + 1;
    char* turtle = malloc (turtleSize);
    snprintf (turtle, turtleSize, format, argv[2], argv[3], body);
    free (body);

    const double start = secondsNow();
    LilvState* state = lilv_state_new_from_string (world, &map, turtle);
    if (state == NULL)
    {
        fprintf (stderr, "the state did not parse\n");
        return 1;
    }
    lilv_state_restore (state, instance, NULL, NULL, 0, features);

    const LV2_State_Interface* stateInterface = lilv_instance_get_extension_data (instance, LV2_STATE__interface);
    Saved saved = { mapUri (&uris, argv[3]), NULL, 0 };
    if (stateInterface == NULL
        || stateInterface->save (lilv_instance_get_handle (instance), storeValue, &saved,
                                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features)
               != LV2_STATE_SUCCESS
        || saved.value == NULL)
    {
        fprintf (stderr, "the plug-in saved nothing under %s\n", argv[3]);
        return 1;
    }
    const double seconds = secondsNow() - start;

    FILE* out = fopen (argv[5], "wb");
    if (out == NULL || fwrite (saved.value, 1, strlen (saved.value), out) != strlen (saved.value))
    {
        fprintf (stderr, "cannot write %s\n", argv[5]);
        return 2;
    }
    fclose (out);

    struct rusage usage;
    getrusage (RUSAGE_SELF, &usage);
    printf ("seconds %.3f peak_kb %ld\n", seconds, usage.ru_maxrss);

    lilv_state_free (state);
    lilv_instance_free (instance);
    lilv_node_free (pluginUri);
    lilv_node_free (bundle);
    lilv_world_free (world);
    free (saved.value);
    free (turtle);
    free (text);
    for (uint32_t i = 0; i < uris.count; ++i)
        free (uris.uris[i]);
    free (uris.uris);
    return 0;
}

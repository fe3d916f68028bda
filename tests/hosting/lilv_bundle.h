/* The LV2 bundle a host loads from a folder, and the host's map of URIs to
   numbers, for the small lilv hosts of the tests. */

#ifndef VELL_TESTS_LILV_BUNDLE_H
#define VELL_TESTS_LILV_BUNDLE_H

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The bundle's file URI: lilv takes it with its trailing slash. */
static LilvNode* bundleOfFolder (LilvWorld* world, const char* folderPath)
{
    const size_t length = strlen (folderPath);
    char* folder = malloc (length + 2);
    strcpy (folder, folderPath);
    if (length == 0 || folder[length - 1] != '/')
        strcat (folder, "/");
    LilvNode* bundle = lilv_new_file_uri (world, NULL, folder);
    free (folder);
    return bundle;
}

/* The host's map of URIs to numbers. */
typedef struct
{
    char** uris;
    uint32_t count;
} UriMap;

static inline LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    UriMap* map = handle;
    for (uint32_t i = 0; i < map->count; ++i)
        if (strcmp (map->uris[i], uri) == 0)
            return i + 1;
    map->uris = realloc (map->uris, (map->count + 1) * sizeof (char*));
    map->uris[map->count] = strdup (uri);
    return ++map->count;
}

static inline void freeUriMap (UriMap* map)
{
    for (uint32_t i = 0; i < map->count; ++i)
        free (map->uris[i]);
    free (map->uris);
}

static inline double secondsNow (void)
{
    struct timespec now;
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

#endif

/* The LV2 bundle a host loads from a folder, for the small lilv hosts of the
   tests. */

#ifndef VELL_TESTS_LILV_BUNDLE_H
#define VELL_TESTS_LILV_BUNDLE_H

#include <lilv/lilv.h>

#include <stdlib.h>
#include <string.h>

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

#endif

/* Prints the scale points of every parameter an LV2 plug-in lets a host set, as
   an LV2 host reads them with the system's lilv: one line per point,
   "<parameter URI> TAB <value> TAB <label>".

   It is a program of its own because the test program carries the framework's
   bundled copy of lilv and its parsers, whose symbols would clash with the
   system's.

   Usage: lv2_scale_points BUNDLE_FOLDER PLUGIN_URI */

#include "lilv_bundle.h"

#include <lilv/lilv.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define LV2_CORE "http://lv2plug.in/ns/lv2core#"

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf (stderr, "usage: %s BUNDLE_FOLDER PLUGIN_URI\n", argv[0]);
        return 2;
    }

    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = bundleOfFolder (world, argv[1]);
    LilvNode* pluginUri = lilv_new_uri (world, argv[2]);
    LilvNode* writable = lilv_new_uri (world, "http://lv2plug.in/ns/ext/patch#writable");
    LilvNode* scalePoint = lilv_new_uri (world, LV2_CORE "scalePoint");
    LilvNode* label = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNode* value = lilv_new_uri (world, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value");

    lilv_world_load_bundle (world, bundle);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    int status = 0;

    if (plugin == NULL)
    {
        fprintf (stderr, "no plug-in %s in %s\n", argv[2], argv[1]);
        status = 1;
    }
    else
    {
        /* The parameters are described in the files the manifest points to. */
        lilv_world_load_resource (world, pluginUri);
        LilvNodes* parameters = lilv_world_find_nodes (world, pluginUri, writable, NULL);

        LILV_FOREACH (nodes, p, parameters)
        {
            const LilvNode* parameter = lilv_nodes_get (parameters, p);
            LilvNodes* points = lilv_world_find_nodes (world, parameter, scalePoint, NULL);

            LILV_FOREACH (nodes, s, points)
            {
                const LilvNode* point = lilv_nodes_get (points, s);
                LilvNode* pointLabel = lilv_world_get (world, point, label, NULL);
                LilvNode* pointValue = lilv_world_get (world, point, value, NULL);

                if (pointLabel == NULL || pointValue == NULL || ! lilv_node_is_literal (pointLabel)
                    || ! (lilv_node_is_float (pointValue) || lilv_node_is_int (pointValue)))
                {
                    fprintf (stderr, "a scale point of %s has no label or no number\n", lilv_node_as_uri (parameter));
                    status = 1;
                }
                else
                {
                    printf ("%s\t%.9g\t%s\n", lilv_node_as_uri (parameter), (double) lilv_node_as_float (pointValue),
                            lilv_node_as_string (pointLabel));
                }

                lilv_node_free (pointLabel);
                lilv_node_free (pointValue);
            }

            lilv_nodes_free (points);
        }

        lilv_nodes_free (parameters);
    }

    lilv_node_free (value);
    lilv_node_free (label);
    lilv_node_free (scalePoint);
    lilv_node_free (writable);
    lilv_node_free (pluginUri);
    lilv_node_free (bundle);
    lilv_world_free (world);
    return status;
}

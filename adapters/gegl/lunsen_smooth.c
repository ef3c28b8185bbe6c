/* The GEGL operation lunsen:smooth: the effect on the stored (non-linear,
 * straight-alpha) values of a buffer, R'G'B'A u8 through the 8-bit kernels,
 * u16 through the 16-bit ones and anything else as float. The runs the
 * effect measures can cross the whole frame, so the operation asks for the
 * whole input and renders it in one piece: no tile can change a pixel. */
/* The properties (names, kinds, labels, descriptions, defaults and ranges)
 * come from the effect's description (effect/controls.h), through the
 * header the build writes from it. */
#include "lunsen_gegl_properties.h"

#ifdef GEGL_PROPERTIES

LUNSEN_GEGL_PROPERTIES

#else

#define GEGL_OP_FILTER
#define GEGL_OP_NAME lunsen_smooth
#define GEGL_OP_C_SOURCE lunsen_smooth.c

#include <string.h>
#include "gegl-op.h"

#include "adapters/gegl/gegl_render.h"

/* The format the effect reads: the stored values, straight alpha, in the
 * input's own colour space. 8-bit buffers are read as R'G'B'A u8 and 16-bit
 * ones as R'G'B'A u16 (PNG, TIFF and the like store non-linear values
 * there); anything deeper goes to the float kernels with the input's own
 * tone curve (linear for a float file that stores linear light), so no
 * stored value is converted on the way. */
static const char* format_name_for(const Babl* in) {
    const Babl* type = in ? babl_format_get_type(in, 0) : NULL;
    const char* model = in ? babl_get_name(babl_format_get_model(in)) : "R'G'B'A";

    if (type == babl_type("u8")) return "R'G'B'A u8";
    if (type == babl_type("u16")) return "R'G'B'A u16";
    if (strchr(model, '\'')) return "R'G'B'A float";
    if (strchr(model, '~')) return "R~G~B~A float";
    return "RGBA float";
}

static void prepare(GeglOperation* operation) {
    const Babl* in = gegl_operation_get_source_format(operation, "input");
    const Babl* format = babl_format_with_space(format_name_for(in), in ? babl_format_get_space(in) : NULL);

    gegl_operation_set_format(operation, "input", format);
    gegl_operation_set_format(operation, "output", format);
}

static GeglRectangle whole_input(GeglOperation* operation) {
    const GeglRectangle* in = gegl_operation_source_get_bounding_box(operation, "input");
    GeglRectangle none = {0, 0, 0, 0};
    return in ? *in : none;
}

/* An endless input (a pattern, a colour) or one too large has no whole to
 * smooth: it passes through, region by region. */
static gboolean too_large(const GeglRectangle* rect) {
    return rect->width > LUNSEN_GEGL_MAX_SIDE || rect->height > LUNSEN_GEGL_MAX_SIDE;
}

/* The whole input for any part of the output. */
static GeglRectangle get_required_for_output(GeglOperation* operation, const gchar* input_pad,
                                             const GeglRectangle* roi) {
    const GeglRectangle whole = whole_input(operation);
    return too_large(&whole) ? *roi : whole;
}

static GeglRectangle get_cached_region(GeglOperation* operation, const GeglRectangle* roi) {
    const GeglRectangle whole = whole_input(operation);
    return too_large(&whole) ? *roi : whole;
}

static int samples_of(const Babl* format) {
    const Babl* type = babl_format_get_type(format, 0);
    if (type == babl_type("u8")) return LUNSEN_GEGL_U8;
    if (type == babl_type("u16")) return LUNSEN_GEGL_U16;
    return LUNSEN_GEGL_FLOAT;
}

/* A channel (0 red, 1 green, 2 blue) of a colour property on the 8-bit
 * scale of the effect's key colour. */
static int channel_u8(GeglColor* colour, int index) {
    guint8 rgb[3];
    gegl_color_get_pixel(colour, babl_format("R'G'B' u8"), rgb);
    return rgb[index];
}
#define LUNSEN_GEGL_CHANNEL(colour, index) channel_u8(colour, index)

static gboolean process(GeglOperation* operation, GeglBuffer* input, GeglBuffer* output, const GeglRectangle* result,
                        gint level) {
    GeglProperties* o = GEGL_PROPERTIES(operation);
    const Babl* format = gegl_operation_get_format(operation, "output");
    const GeglRectangle whole = whole_input(operation);
    const gsize bytes = (gsize)babl_format_get_bytes_per_pixel(format) * (gsize)whole.width * (gsize)whole.height;
    const int values[LUNSEN_GEGL_VALUE_COUNT] = LUNSEN_GEGL_VALUES(o);
    char why[200] = "";
    guchar *in_pixels, *out_pixels;

    if (whole.width <= 0 || whole.height <= 0) return TRUE;
    if (too_large(&whole)) {
        g_warning("lunsen:smooth: the input is %dx%d, larger than %dx%d; it passes through unchanged", whole.width,
                  whole.height, LUNSEN_GEGL_MAX_SIDE, LUNSEN_GEGL_MAX_SIDE);
        gegl_buffer_copy(input, result, GEGL_ABYSS_NONE, output, result);
        return TRUE;
    }

    in_pixels = g_try_malloc(bytes);
    out_pixels = g_try_malloc(bytes);
    if (!in_pixels || !out_pixels) {
        g_warning("lunsen:smooth: not enough memory for a %dx%d frame; the frame passes through unchanged", whole.width,
                  whole.height);
        g_free(in_pixels);
        g_free(out_pixels);
        gegl_buffer_copy(input, result, GEGL_ABYSS_NONE, output, result);
        return TRUE;
    }

    gegl_buffer_get(input, &whole, 1.0, format, in_pixels, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    if (!lunsen_gegl_render(samples_of(format), in_pixels, out_pixels, whole.width, whole.height, values,
                            LUNSEN_GEGL_VALUE_COUNT, why, sizeof why))
        g_warning("lunsen:smooth: %s; the frame passes through unchanged", why);
    gegl_buffer_set(output, &whole, 0, format, out_pixels, GEGL_AUTO_ROWSTRIDE);

    g_free(in_pixels);
    g_free(out_pixels);
    return TRUE;
}

static void gegl_op_class_init(GeglOpClass* klass) {
    GeglOperationClass* operation_class = GEGL_OPERATION_CLASS(klass);
    GeglOperationFilterClass* filter_class = GEGL_OPERATION_FILTER_CLASS(klass);

    operation_class->prepare = prepare;
    operation_class->get_required_for_output = get_required_for_output;
    operation_class->get_cached_region = get_cached_region;
    operation_class->threaded = FALSE;
    filter_class->process = process;

    gegl_operation_class_set_keys(operation_class, "name", "lunsen:smooth", "title", "lunsen smooth", "categories",
                                  "enhance", "description",
                                  "Smooths aliased (stair-stepped) colour edges of cels, line art and pixel art, "
                                  "optionally after keying out one colour",
                                  NULL);
}

#endif

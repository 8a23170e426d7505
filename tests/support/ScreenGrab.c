/* The screen grab of the screen tests: one window of an X display (or its
 * root) written to a PNG file as 8-bit RGB.
 *
 *     ovak_screen_grab [-display NAME] WINDOW FILE
 *
 * WINDOW is a window's number (decimal, or hexadecimal with 0x) or "root".
 * The picture is what ImageMagick's "import -window WINDOW png24:FILE" gave
 * before: the window's own rectangle, without its border, as the screen
 * shows it (its child windows and whatever covers it included), cut to the
 * screen where it reaches past an edge; a window that is not viewable, or
 * lies wholly off the screen, gives no picture and a failing status. The
 * server is grabbed while the picture is read, so that the window cannot
 * move or change between its geometry and its pixels.
 *
 * Why a program of our own: the screen tests take thousands of pictures a
 * run, and import spent about 77 ms of processor time on each (its start-up
 * and its PNG writer), an eighth of the suite's processor time when the
 * suite runs on two processors. This one reads the pixels straight from the
 * image and writes them with zlib's quickest level and no row filter.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int sXError = 0;

/* An X error (a window gone, a rectangle outside it) is noted, not fatal:
 * the program then reports it and ends with a failing status. */
static int NoteXError(Display* inDisplay, XErrorEvent* inEvent)
{
    (void)inDisplay;
    sXError = inEvent->error_code;
    return 0;
}

static int Fail(const char* inWhat, const char* inDetail)
{
    fprintf(stderr, "ovak_screen_grab: %s%s%s\n", inWhat, inDetail ? ": " : "", inDetail ? inDetail : "");
    return 1;
}

/* The place of a mask's lowest bit, and the mask moved down to it. */
static void MaskShift(unsigned long inMask, unsigned long* outMask, int* outShift)
{
    int shift = 0;
    while (inMask != 0 && (inMask & 1UL) == 0) {
        inMask >>= 1;
        ++shift;
    }
    *outMask = inMask;
    *outShift = shift;
}

/* A channel's value scaled to 16 bits then to 8, as import scaled it: the
 * same value for an 8-bit channel, the nearest for narrower ones. */
static unsigned char Channel(unsigned long inPixel, unsigned long inMask, int inShift)
{
    if (inMask == 0)
        return 0;
    const unsigned long value = (inPixel >> inShift) & inMask;
    const unsigned long wide = (65535UL * value) / inMask;
    return (unsigned char)(((wide + 128UL) - ((wide + 128UL) >> 8)) >> 8);
}

static int WritePng(const char* inPath, const unsigned char* inRgb, unsigned inWidth, unsigned inHeight)
{
    FILE* file = fopen(inPath, "wb");
    if (!file)
        return Fail("cannot write", inPath);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png ? png_create_info_struct(png) : NULL;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        remove(inPath);
        return Fail("cannot write", inPath);
    }
    png_init_io(png, file);
    /* The quickest compression, rows unfiltered: the same pixels for a
     * fraction of the processor time; the files are read once and removed. */
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, inWidth, inHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < inHeight; ++y)
        png_write_row(png, (png_const_bytep)(inRgb + (size_t)y * inWidth * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (fclose(file) != 0) {
        remove(inPath);
        return Fail("cannot write", inPath);
    }
    return 0;
}

int main(int argc, char** argv)
{
    const char* displayName = NULL;
    int i = 1;
    if (i + 1 < argc && strcmp(argv[i], "-display") == 0) {
        displayName = argv[i + 1];
        i += 2;
    }
    if (argc - i != 2)
        return Fail("usage", "ovak_screen_grab [-display NAME] WINDOW FILE");
    const char* windowName = argv[i];
    const char* path = argv[i + 1];

    Display* display = XOpenDisplay(displayName);
    if (!display)
        return Fail("cannot open the display", displayName ? displayName : getenv("DISPLAY"));
    XSetErrorHandler(NoteXError);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Window window = root;
    if (strcmp(windowName, "root") != 0) {
        char* end = NULL;
        errno = 0;
        const unsigned long id = strtoul(windowName, &end, 0);
        if (errno != 0 || end == windowName || *end != '\0' || id == 0)
            return Fail("not a window's number", windowName);
        window = (Window)id;
    }

    XGrabServer(display);
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child;
    const Status known = XGetWindowAttributes(display, window, &attributes);
    if (known)
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    XSync(display, False);
    if (!known || sXError != 0) {
        XUngrabServer(display);
        XCloseDisplay(display);
        return Fail("no such window", windowName);
    }
    if (attributes.map_state != IsViewable) {
        XUngrabServer(display);
        XCloseDisplay(display);
        return Fail("the window is not viewable", windowName);
    }

    /* The window's rectangle on the screen, cut to the screen. */
    int left = x, top = y;
    int right = x + attributes.width, bottom = y + attributes.height;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > DisplayWidth(display, screen))
        right = DisplayWidth(display, screen);
    if (bottom > DisplayHeight(display, screen))
        bottom = DisplayHeight(display, screen);
    if (right <= left || bottom <= top) {
        XUngrabServer(display);
        XCloseDisplay(display);
        return Fail("the window is off the screen", windowName);
    }
    const unsigned width = (unsigned)(right - left), height = (unsigned)(bottom - top);
    XImage* image = XGetImage(display, window, left - x, top - y, width, height, AllPlanes, ZPixmap);
    XUngrabServer(display);
    XSync(display, False);
    if (!image) {
        XCloseDisplay(display);
        return Fail("cannot read the window's pixels", windowName);
    }
    const Visual* visual = attributes.visual;
    if (visual->class != TrueColor && visual->class != DirectColor) {
        XDestroyImage(image);
        XCloseDisplay(display);
        return Fail("the window's visual has no true colours", windowName);
    }

    unsigned char* rgb = malloc((size_t)width * height * 3);
    if (!rgb) {
        XDestroyImage(image);
        XCloseDisplay(display);
        return Fail("out of memory", NULL);
    }
    unsigned long redMask, greenMask, blueMask;
    int redShift, greenShift, blueShift;
    MaskShift(visual->red_mask, &redMask, &redShift);
    MaskShift(visual->green_mask, &greenMask, &greenShift);
    MaskShift(visual->blue_mask, &blueMask, &blueShift);
    const uint16_t probe = 1;
    const int hostLsb = *(const unsigned char*)&probe == 1;
    const int direct = image->bits_per_pixel == 32 && (image->byte_order == LSBFirst) == hostLsb && redMask == 0xff &&
                       greenMask == 0xff && blueMask == 0xff;
    unsigned char* out = rgb;
    for (unsigned row = 0; row < height; ++row) {
        if (direct) {
            /* The usual 24-bit screen: four bytes a pixel in this host's
             * order, each channel 8 bits wide. */
            const uint32_t* in = (const uint32_t*)(image->data + (size_t)row * (size_t)image->bytes_per_line);
            for (unsigned col = 0; col < width; ++col) {
                const uint32_t pixel = in[col];
                *out++ = (unsigned char)(pixel >> redShift);
                *out++ = (unsigned char)(pixel >> greenShift);
                *out++ = (unsigned char)(pixel >> blueShift);
            }
        } else {
            for (unsigned col = 0; col < width; ++col) {
                const unsigned long pixel = XGetPixel(image, (int)col, (int)row);
                *out++ = Channel(pixel, redMask, redShift);
                *out++ = Channel(pixel, greenMask, greenShift);
                *out++ = Channel(pixel, blueMask, blueShift);
            }
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    const int status = WritePng(path, rgb, width, height);
    free(rgb);
    return status;
}

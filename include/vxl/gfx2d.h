#pragma once
// 2D graphics commands: numbered sprites and animation strips, the background
// image, collision tests, sprite and primitive drawing, alpha and smoothing.
//
// Sprite slots are numbered 0 to 65,503 (65,504 to 65,535 hold the fonts).
// Positions are pixels of the current viewport, origin top left, y down.
// Colours are packed red | green << 8 | blue << 16: build them with
// vxl::rgb(red, green, blue) from <vxl/colour.h>. Loaders never end the
// program: a file that cannot be found or decoded sets error code 3 (see
// errorText) and leaves the slot empty.

#include <cstdint>

#include <vxl/colour.h>
#include <vxl/text_value.h>

namespace vxl {

// ---- Loading and queries ----

// Loads a BMP, PNG or JPEG picture into a slot. Pixels in the transparent
// colour (default red 255, green 0, blue 128) become transparent in BMP and
// RGB PNG pictures. True on success.
bool loadSprite(const TextValue& file, double slot);
// As loadSprite; the picture is a strip of frames of the given size,
// numbered left to right, then top to bottom.
bool loadAnimationStrip(const TextValue& file, double slot, double frameWidth, double frameHeight);
// As loadSprite; the picture's blue channel is a height map turned into a
// normal map.
bool loadNormalMapSprite(const TextValue& file, double slot);

// Picture size of a slot; 0, 0 for an empty slot.
void getSpriteSize(double slot, int32_t& width, int32_t& height);
void getSpriteSize(double slot, double& width, double& height);
// The lowest empty sprite slot, or -1 when all are used.
double findFreeSprite();
// The OpenGL texture name of a slot's picture; 0 when empty.
double getTextureName(double slot);
// The transparent colour of sprites and fonts loaded from now on, and of
// primitives; -1 for none.
void setTransparentColour(double colour);

// The background image, drawn at the start of every frame. It is kept as
// tiles of up to 512 x 512 pixels, at most 8 x 8 of them: a larger picture
// is cut at its right and bottom.
bool loadBackground(const TextValue& file);
void clearBackground();
// The current picture on screen becomes the background image.
void grabScreenAsBackground();
// Cross-fades from the picture on screen to a new background image over
// 1.5 seconds, presenting frames meanwhile.
void fadeToBackground(const TextValue& file);

// 1 when the two boxes share a pixel, else 0. A negative width or height
// extends the box to the left or upwards from its position.
double boxCollision(double x1, double y1, double width1, double height1, double x2, double y2, double width2,
                    double height2);
// True when non-transparent pixels of two sprites drawn at the given
// positions overlap.
bool spriteCollision(double sprite1, double x1, double y1, double sprite2, double x2, double y2);
bool animationCollision(double sprite1, double frame1, double x1, double y1, double sprite2, double frame2,
                        double x2, double y2);

// ---- Drawing ----
//
// Slot numbers outside the table and negative frame numbers draw nothing.

void drawSprite(double slot, double x, double y);
// A negative width or height mirrors the picture; both negative turn it by
// 180 degrees.
void stretchSprite(double slot, double x, double y, double width, double height);
// Scaled about the picture's centre.
void zoomSprite(double slot, double x, double y, double scaleX, double scaleY);
// Turned counter-clockwise by `angle` degrees about the picture's centre.
void rotateSprite(double slot, double x, double y, double angle);
void rotateZoomSprite(double slot, double x, double y, double angle, double scale);

void drawAnimationFrame(double slot, double frame, double x, double y);
void rotateZoomAnimationFrame(double slot, double frame, double x, double y, double angle, double scale);
void stretchAnimationFrame(double slot, double frame, double x, double y, double width, double height);

// A polygon drawn as one triangle fan; vertices must run counter-clockwise
// on screen. A negative slot draws it untextured. Texture positions are
// pixels of the slot's picture from its top left. Vertices in the
// transparent colour are transparent.
void startPolygon(double slot);
void polygonVertex(double x, double y, double textureX, double textureY, double colour);
void endPolygon();

void setPixel(double x, double y, double colour);
// Both end points are lit.
void drawLine(double x1, double y1, double x2, double y2, double colour);
// A negative width or height covers the pixels ending at x or y.
void drawRectangle(double x, double y, double width, double height, double colour);

// 0: opaque; below 0: blended with opacity -mode; above 0: added with
// strength mode (values beyond 1 count as 1). Lasts until the frame ends.
void setAlphaMode(double mode);
// Linear (non-zero) or nearest texture sampling. Lasts until the frame ends.
void setSmoothing(double on);

// ---- Offscreen surfaces and capture ----
//
// Surfaces 0 to 31 redirect drawing into a sprite's picture. Coordinates
// are then pixels of the picture from its top left. Where the graphics
// driver has no framebuffer objects, a surface is drawn in the top-left
// corner of the window and the window contents there are put back when the
// surface is left. Presenting a frame always returns to the window.

// Makes surface `surface` draw into `slot`, a width x height picture that
// starts fully transparent. Creating a surface again replaces it (and its
// old picture).
void createSurface(double surface, double slot, double width, double height);
// 0..31: draw into that surface; below 0: draw into the window again.
void useSurface(double surface);
// The colour of the current target's pixel, red | green << 8 | blue << 16;
// 0 outside.
double getPixel(double x, double y);
// Copies a rectangle of the current drawing into a sprite slot. Pixels in
// the transparent colour become transparent.
void grabSprite(double slot, double x, double y, double width, double height);
// Write the picture on screen, or a sprite's picture, to a file: PNG (8-bit
// RGBA, pixels in the transparent colour get alpha 0) for names ending in
// ".png" in any case, else a 24-bit BMP (those pixels written as red 255,
// green 0, blue 128). False with error code 3 when the file cannot be
// written; an existing file of that name is then left as it was.
bool saveScreen(const TextValue& file);
bool saveSprite(const TextValue& file, double slot);
// Call before calling OpenGL directly between commands (or reading pixels
// with it): draws the quads the 2D commands have gathered so far and makes
// them set their GL state afresh next time, so that neither side finds the
// other's state. Texture parameters, bindings, blending, the colour and so
// on may then be changed freely until the next drawing command.
void syncGlState();

}  // namespace vxl

// ---- Fonts and text ----
//
// A font is a picture holding a grid of 16 columns of equally sized cells,
// one character each: 8 rows (128 characters) when the picture is at least
// as wide as it is high, else 16 rows (256 characters). Fonts are numbered
// 0 to 31; numbers outside are clamped. Black is transparent in fonts loaded
// until the transparent colour is set. Font 0 holds the built-in 8 x 8 font
// unless "smalfont.png" or "smalfont.bmp" lies beside the program.

namespace vxl {

// Loads a font picture and makes it the current font. When the file cannot
// be found or decoded, the font gets the built-in font and error code 3 is
// set. True when the picture was loaded.
bool loadFont(const TextValue& file, double font);
void selectFont(double font);
// Cell size of the current font; 0, 0 for an empty font.
void getFontGlyphSize(int32_t& width, int32_t& height);
void getFontGlyphSize(double& width, double& height);

// Text in the current font from (x, y) rounded up to whole pixels. Every
// byte is drawn as a cell of the font: there are no line breaks.
void printText(const TextValue& text, double x, double y);
void printNumber(double number, double x, double y);

// Line input at (x, y) with a blinking cursor, presenting a frame per pass,
// until Enter; Backspace removes the last character. inputText edits the
// text it is given; the others start empty and convert the line.
void inputText(TextValue& text, double x, double y);
double inputInteger(double x, double y);
double inputNumber(double x, double y);

}  // namespace vxl

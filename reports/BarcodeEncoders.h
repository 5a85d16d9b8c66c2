#pragma once
// The linear barcode encoders of report and card items: each turns a text
// (bytes in the local 8-bit encoding) into a pattern, the byte string whose
// bytes select the glyphs of its symbology's table (BarcodeSymbols.h), with
// the check characters and the start, stop and guard characters added.
// Interleaved2of5 is the exception: its bytes are module values.
//
// Every pattern encoder returns 0 and sets `pattern`, or returns 1 and
// leaves `pattern` untouched: for a null or empty text, for a text longer
// than maxBarcodeText bytes or one whose derived strings would be (a cut
// symbol would encode another value), and where an encoder says so below.
//
// Code 128 characters: a symbol value v is the byte 194 for 0, v + 32 for
// 1 to 94 and v + 100 for 95 to 106 (199 CODE C, 200 CODE B, 201 CODE A,
// 202 FNC1, 203..205 Start A, B, C, 206 Stop; 197 FNC2, 196 FNC3, 200 FNC4
// in subset B).

#include <QByteArray>
#include <QColor>

// The longest text and derived string an encoder takes.
constexpr int maxBarcodeText = 511;

// The bar colour of the renderers; drawing a barcode item sets it first.
extern QColor barcodeColor;

// ---- helpers ----
// The bytes "a" to "z" upper-cased; every other byte as it is.
QByteArray str_upr(QByteArray text);
// The first byte (0 to 255); 0 for an empty text.
int asc(const QByteArray& text);
// Up to n bytes from the 1-based position start; empty past the end.
QByteArray mid(const QByteArray& text, int start, int n);
QByteArray str_rev(QByteArray text);
// The mod-10 check digit ("0" to "9") with the weights 3, 1, 3 ... from the
// right; a byte that is no digit counts 0.
char Find_Mod_10_Digit(const QByteArray& digits);
// The MSI mod-10 check digit as a one-character string.
QByteArray Calc_MSI_Check_Digit(const QByteArray& digits);
// A UPC-E number (6 digits, or 7 with the number system first) as the 11
// digits of its UPC-A number.
QByteArray UPCe7to11(QByteArray digits);
// barcodeColor for the module value 1, white for any other.
QColor getColor(unsigned char module);

// ---- encoders ----
// Code 128 subset B: every byte, a space as 194. Refuses bytes below 32 and
// from 127 up except FNC1 to FNC4 (202, 197, 196, 200).
int Code128b(const char* text, QByteArray& pattern);
// Subset A; refuses bytes below 32.
int Code128a(const char* text, QByteArray& pattern);
// Subset C: the digits in pairs, "0" in front of an odd count.
int Code128c(const char* text, QByteArray& pattern);
int Codabar(const char* text, QByteArray& pattern);
// Module values 0 and 1: start, 14 modules per digit pair, stop.
int Interleaved2of5(const char* text, QByteArray& pattern);
int Interleaved2of5Mod10(const char* text, QByteArray& pattern);
int Code39(const char* text, QByteArray& pattern);
int Code39Mod43(const char* text, QByteArray& pattern);
int Code93(const char* text, QByteArray& pattern);
int Postnet(const char* text, QByteArray& pattern);
int MSI(const char* text, QByteArray& pattern);
int EAN8(const char* text, QByteArray& pattern);
int EAN13(const char* text, QByteArray& pattern);
int UPCa(const char* text, QByteArray& pattern);

// ---- mixed Code 128 (BarcodeCode128.cpp) ----
// Chooses and switches the subsets itself. With `tilde`, "~ddd" is the byte
// ddd (1 to 31, 197, 202, 212 to 217), "~mkk" the mod-10 digit of the digits
// among the kk bytes before it, "~~" one tilde. The bytes 212 to 217 (FNC1
// and a 2- to 7-digit application identifier) and 202 encode as FNC1.
int Code128(const char* text, int tilde, QByteArray& pattern);
// GS1-128: FNC1 first, then Code128 with the tilde escapes. An empty text
// gives the empty symbol 205, 34, 206.
int UCC128(const char* text, QByteArray& pattern);
// The line printed under a Code 128 or GS1-128 symbol, with the application
// identifiers in parentheses.
int Code128HumanReadable(const char* text, int tilde, QByteArray& line);

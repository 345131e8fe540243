/*
 * Formats text by walking the format string once and sending each character through put to a
 * caller's output function, which hides whether a buffer or a file is the target. Sink carries
 * that function, its context and the running count that put checks against the limit. The public
 * wrappers differ mainly in the sink and the limit they hand to tfp_format.
 */
#include "core/printf.h"

namespace {
struct Sink {
    void *context;
    putcf putf;
    int32_t count;
    int32_t limit;
};

// Drops characters once count + 1 reaches the limit, which leaves room for the terminator: size 4
// lets 3 characters through, size 0 none.
void put(Sink &s, char c) {
    if (s.limit != TFP_NO_LIMIT && s.count + 1 >= s.limit) return;
    s.putf(s.context, c);
    s.count++;
}

// Digits of an unsigned number, most significant first, into buf; returns their count.
int digits(uint32_t v, unsigned base, bool upper, char *buf) {
    // Ten places hold the longest result, 4294967295 in base 10; base 16 needs 8.
    char rev[10];
    int n = 0;
    do {
        const unsigned d = v % base;
        rev[n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
        v /= base;
    } while (v);
    for (int i = 0; i < n; i++) buf[i] = rev[n - 1 - i];
    return n;
}

void field(Sink &s, const char *text, int len, int width, char pad) {
    for (int i = len; i < width; i++) put(s, pad);
    for (int i = 0; i < len; i++) put(s, text[i]);
}

// The context is the address of the caller's write pointer, which moves on with each character.
// The terminator is rewritten every time, so the text is ended after each character and needs no
// closing step.
void putc_buffer(void *context, char c) {
    char **p = static_cast<char **>(context);
    *(*p)++ = c;
    **p = 0;
}

void putc_file(void *context, char c) { fputc(c, static_cast<FILE *>(context)); }
}  // namespace

int32_t tfp_format(void *context, putcf putf, int32_t limit, const char *fmt, va_list va) {
    Sink s{context, putf, 0, limit};
    char num[12];
    char ch;
    while ((ch = *fmt++)) {
        if (ch != '%') {
            put(s, ch);
            continue;
        }
        char pad = ' ';
        int width = 0;
        ch = *fmt++;
        if (ch == '0') {
            pad = '0';
            ch = *fmt++;
        }
        while (ch >= '0' && ch <= '9') {
            if (width < 1000) width = width * 10 + (ch - '0');  // keep absurd widths finite
            ch = *fmt++;
        }
        if (ch == 'l') ch = *fmt++;
        switch (ch) {
        // The format ended inside a conversion. fmt already points past the terminator, so the
        // loop must not read on.
        case 0:
            return s.count;
        case 'd': {
            const int32_t v = va_arg(va, int32_t);
            int n = 0;
            if (v < 0) num[n++] = '-';
            // Negating as unsigned keeps INT32_MIN defined: 0u - 0x80000000 is 2147483648, printed
            // after the sign.
            n += digits(v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v), 10, false, num + n);
            field(s, num, n, width, pad);
            break;
        }
        case 'u':
            field(s, num, digits(va_arg(va, uint32_t), 10, false, num), width, pad);
            break;
        case 'x':
        case 'X':
            field(s, num, digits(va_arg(va, uint32_t), 16, ch == 'X', num), width, pad);
            break;
        case 'c':
            num[0] = static_cast<char>(va_arg(va, int));
            field(s, num, 1, width, pad);
            break;
        case 's': {
            const char *str = va_arg(va, const char *);
            if (!str) str = "";
            int n = 0;
            while (str[n]) n++;
            field(s, str, n, width, ' ');
            break;
        }
        case '%':
            put(s, '%');
            break;
        default:
            break;
        }
    }
    return s.count;
}

int tfp_sprintf(char *buf, const char *fmt, ...) {
    va_list va;
    va_start(va, fmt);
    const int n = tfp_format(&buf, putc_buffer, TFP_NO_LIMIT, fmt, va);
    va_end(va);
    return n;
}

int tfp_snprintf(char *buf, int size, const char *fmt, ...) {
    va_list va;
    va_start(va, fmt);
    const int n = tfp_format(&buf, putc_buffer, size, fmt, va);
    va_end(va);
    return n;
}

int tfp_vsnprintf(char *buf, int size, const char *fmt, va_list va) {
    if (size > 0) buf[0] = 0;
    return tfp_format(&buf, putc_buffer, size, fmt, va);
}

int tfp_fprintf(FILE *file, const char *fmt, ...) {
    va_list va;
    va_start(va, fmt);
    const int n = tfp_format(file, putc_file, TFP_NO_LIMIT, fmt, va);
    va_end(va);
    return n;
}

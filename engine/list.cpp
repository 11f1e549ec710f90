/*
 * Keeps the engine's objects in a doubly linked list of named nodes, and adds small string, math,
 * drawing and start-up helpers. Each list call takes the current head and returns the new head, so
 * callers must store what it returns. A node owns a copy of its name but not its data: list_remove
 * frees the node and its name, and the data stays with its owner. Lookups walk from the head, so
 * when names or data repeat, the node nearest the head is the one found.
 */
#include "engine/list.h"

#include <GL/gl.h>
#include <allegro.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

ListNode* list_node_new(const char* name, void* data) {
    // calloc zeroes the node, so prev and next start null and a new node stands alone until it is
    // pushed.
    ListNode* node = static_cast<ListNode*>(calloc(1, sizeof(ListNode)));
    if (!node) return nullptr;
    node->data = data;
    // A null or empty name is stored as null, and list_find_name never matches such a node.
    node->name = string_dup(name);
    return node;
}

void list_node_free(ListNode* node) {
    if (!node) return;
    free(node->name);
    free(node);
}

ListNode* list_push_front(ListNode* head, ListNode* node) {
    if (!node) return head;
    if (head) {
        // The new node goes before the old head; its own prev is left as it was, so it must be a
        // fresh node and not one still in a list.
        node->next = head;
        head->prev = node;
    }
    return node;
}

ListNode* list_remove(ListNode* head, ListNode* node) {
    // A node found outside this list is left alone and not freed, so removing it twice, or from
    // the wrong list, does nothing.
    if (!head || !node || !list_contains(head, node)) return head;
    if (node == head) {
        head = node->next;
        // The new head must have no prev, or a later push would link it to the freed node.
        if (head) head->prev = nullptr;
    } else {
        if (node->next) node->next->prev = node->prev;
        if (node->prev) node->prev->next = node->next;
    }
    // Only the node and its name are freed; the data pointer is never touched.
    list_node_free(node);
    return head;
}

ListNode* list_last(ListNode* head) {
    if (!head) return nullptr;
    while (head->next) head = head->next;
    return head;
}

ListNode* list_contains(ListNode* head, ListNode* node) {
    for (ListNode* n = head; n; n = n->next)
        if (n == node) return n;
    return nullptr;
}

ListNode* list_find_data(ListNode* head, void* data) {
    for (ListNode* n = head; n; n = n->next)
        if (n->data == data) return n;
    return nullptr;
}

ListNode* list_find_name(ListNode* head, const char* name) {
    if (!name) return nullptr;
    for (ListNode* n = head; n; n = n->next)
        if (n->name && strcmp(n->name, name) == 0) return n;
    return nullptr;
}

char* string_dup(const char* text) {
    if (!text || !*text) return nullptr;
    size_t len = strlen(text);
    char* copy = static_cast<char*>(malloc(len + 1));
    if (!copy) return nullptr;
    memcpy(copy, text, len + 1);
    return copy;
}

float math_angle(float x1, float x2, float y1, float y2) {
    double dx = static_cast<double>(x2) - x1;
    double dy = static_cast<double>(y2) - y1;
    if (dx == 0 && dy == 0) return 0.0f;  // coincident points: no direction, not NaN
    // With dx at 0, dy / dx is plus or minus infinity, and atan gives plus or minus pi/2.
    double a = atan(dy / dx);
    // atan only covers the right half plane, so pi is added for vectors pointing left; results lie
    // between -pi/2 and 3pi/2. For (0,0) to (-1,1), atan(-1) is -pi/4 and the result is 3pi/4.
    if (dx < 0) a += 3.141592653589793;
    return static_cast<float>(a);
}

float math_hypot(float a, float b) {
    // The squares are summed in long double, so large floats do not overflow before the root is
    // taken.
    long double s = static_cast<long double>(a) * a + static_cast<long double>(b) * b;
    return static_cast<float>(sqrt(static_cast<double>(s)));
}

int32_t math_next_pow2(int32_t n) {
    // Subtracting one first keeps exact powers: 8 gives 7, the shifts fill every lower bit (still
    // 7), and adding one gives 8 again; 5 gives 4, then 7, then 8.
    uint32_t v = static_cast<uint32_t>(n) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(v + 1u);
}

int32_t math_wrap(int32_t lo, int32_t value, int32_t hi) {
    if (hi < lo) return value;
    // The span is computed in 64 bits, so it cannot overflow when lo and hi are far apart. With lo
    // 0 and hi 9 the span is 10, and -3 wraps to 7.
    int64_t span = static_cast<int64_t>(hi) - lo + 1;
    int64_t v = value;
    while (v < lo) v += span;
    while (v > hi) v -= span;
    return static_cast<int32_t>(v);
}

float math_clamp(float lo, float value, float hi) {
    if (lo > value) return lo;
    if (value > hi) return hi;
    return value;
}

void math_normalize(const float* src, float* dst) {
    // The length is taken before either write, so src and dst may be the same array.
    float len = sqrtf(src[0] * src[0] + src[1] * src[1]);
    if (len != 0) {
        dst[0] = src[0] / len;
        dst[1] = src[1] / len;
    } else {
        dst[0] = dst[1] = 0;
    }
}

// The result is 0 to n - 1.
int math_rand(int n) { return n <= 0 ? 0 : rand() % n; }
// The result is 0 to 6.27 in steps of 0.01, just under a full turn.
float math_rand_angle() { return math_rand(628) / 100.0f; }

void gl_rect_outline(float x1, float y1, float x2, float y2) {
    // Texturing is off while the lines are drawn, so they take the current colour; it is switched
    // on again afterwards.
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    // Each pair of vertices is one edge; the four edges close the rectangle at depth -1.01.
    glVertex3f(x1, y1, -1.01f); glVertex3f(x2, y1, -1.01f);
    glVertex3f(x2, y1, -1.01f); glVertex3f(x2, y2, -1.01f);
    glVertex3f(x2, y2, -1.01f); glVertex3f(x1, y2, -1.01f);
    glVertex3f(x1, y2, -1.01f); glVertex3f(x1, y1, -1.01f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

std::string sys_exe_dir() {
    // The program's own file name. The library's get_executable_name needs a running system
    // driver, which a start without a display does not have, so the kernel is asked directly.
    char path[4096];
    // readlink does not add a terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (!slash) return "";
    // A file directly under the root keeps the root itself: "/game" gives "/", while
    // "/opt/solvar/game" gives "/opt/solvar".
    return std::string(path, slash == path ? 1 : static_cast<size_t>(slash - path));
}

void sys_chdir_to_exe() {
    std::string dir = sys_exe_dir();
    if (dir.empty()) return;
    // A failed chdir is ignored.
    if (chdir(dir.c_str()) != 0) { /* the game then works in the folder it was started from */ }
}

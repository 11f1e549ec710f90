// The named doubly linked list every module keeps its objects in, and the small shared routines.
#pragma once
#include <cstdint>
#include <string>

struct ListNode {
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
    void* data = nullptr;   // not owned
    char* name = nullptr;   // own copy, or null for a null or empty name
};

ListNode* list_node_new(const char* name, void* data);
void list_node_free(ListNode* node);
ListNode* list_push_front(ListNode* head, ListNode* node);
ListNode* list_remove(ListNode* head, ListNode* node);
ListNode* list_last(ListNode* head);
ListNode* list_contains(ListNode* head, ListNode* node);
ListNode* list_find_data(ListNode* head, void* data);
ListNode* list_find_name(ListNode* head, const char* name);

char* string_dup(const char* text);  // malloc'ed; free() it

// Angle of the vector (x2 - x1, y2 - y1); 0 for coincident points.
float math_angle(float x1, float x2, float y1, float y2);
float math_hypot(float a, float b);
int32_t math_next_pow2(int32_t n);
int32_t math_wrap(int32_t lo, int32_t value, int32_t hi);
float math_clamp(float lo, float value, float hi);
void math_normalize(const float* src, float* dst);

// rand(n) of the game: the runtime's rand() modulo n; 0 for n <= 0.
int math_rand(int n);
// A random angle: rand(628) / 100 radians.
float math_rand_angle();

void gl_rect_outline(float x1, float y1, float x2, float y2);
// The folder of the program's own file, without its last separator; "" when it cannot be told.
std::string sys_exe_dir();
void sys_chdir_to_exe();

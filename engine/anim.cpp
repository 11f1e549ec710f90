/*
 * Builds, loads, tracks and frees sprite animations and steps the play positions that point at
 * them. anim_create allocates an Animation and its frames and pushes it, under the given name,
 * onto the front of g_anim_list. anim_destroy frees textures, owned shapes and frames and unlinks
 * the node, so anim_cleanup only has to destroy the head until the list is empty. anim_load reads
 * a QAR archive made of a header item, then optional shape items, then one image per frame, and
 * fills a created animation from it. An AnimProps ties an entity to an animation, and
 * animprops_update counts each frame's ticks down before advancing, wrapping back to frame 0.
 */
#include "engine/anim.h"

#include <GL/gl.h>
#include <allegro.h>
#include <alleggl.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/msg.h"
#include "engine/qar.h"

// Head of the list of every animation made by anim_create; each node's data is the Animation and
// its name is the one passed to anim_create.
ListNode* g_anim_list = nullptr;

void anim_init() {
    msg_output(MSG_INFO, "Initializing animations..\n");
    // Only resets the head and frees nothing, so animations still listed at this point are not
    // cleaned up here.
    g_anim_list = nullptr;
    msg_output(MSG_INFO, "Animations initialized.\n");
}

void anim_cleanup() {
    msg_output(MSG_INFO, "Cleaning animations..\n");
    // Each pass removes the head: anim_destroy unlinks its own node through list_find_data, and
    // the check below removes it when it did not, so the list shrinks on every pass and the loop
    // ends.
    while (g_anim_list) {
        ListNode* head = g_anim_list;
        Animation* a = static_cast<Animation*>(head->data);
        if (a) {
            anim_destroy(a);
        }
        // A node that anim_destroy did not unlink (no data) goes here.
        if (g_anim_list == head) g_anim_list = list_remove(g_anim_list, head);
    }
    msg_output(MSG_INFO, "Animations cleaned.\n");
}

Animation* anim_create(const char* name, uint32_t n) {
    // A zero frame count gives null without a message, the same result as an allocation failure.
    if (n == 0) return nullptr;
    Animation* a = new (std::nothrow) Animation();
    if (!a) {
        msg_verbose("Unable to allocate animation container.\n");
        return nullptr;
    }
    // The () value-initialises every frame pointer to null, so anim_destroy can run on a
    // half-built animation and skip the slots not yet allocated.
    a->frames = new (std::nothrow) AnimationFrame*[n]();
    if (!a->frames) {
        msg_verbose("Unable to allocate animation frame container.\n");
        delete a;
        return nullptr;
    }
    // frame_count is set before the loop so that anim_destroy after a failure walks the whole
    // array, skipping its null entries.
    a->frame_count = n;
    for (uint32_t i = 0; i < n; i++) {
        a->frames[i] = new (std::nothrow) AnimationFrame();
        if (!a->frames[i]) {
            msg_verbose("Unable to allocate animation frame data.\n");
            anim_destroy(a);
            return nullptr;
        }
    }
    // Registration comes last: an animation that fails earlier is destroyed without ever being
    // listed, and list_find_data in anim_destroy finds no node for it.
    ListNode* node = list_node_new(name, a);
    if (!node) {
        anim_destroy(a);
        return nullptr;
    }
    g_anim_list = list_push_front(g_anim_list, node);
    return a;
}

void anim_destroy(Animation* a) {
    if (!a) {
        msg_verbose("Invalid animation given for destruction.\n");
        return;
    }
    if (a->frames) {
        for (uint32_t i = 0; i < a->frame_count; i++) {
            AnimationFrame* f = a->frames[i];
            if (!f) continue;
            if (f->texture && g_gl_ready) glDeleteTextures(1, &f->texture);
            // Frame shapes are freed only under ANIM_FRAME_SHAPES, matching the ownership rule on
            // AnimationFrame::shape.
            if ((a->flags & ANIM_FRAME_SHAPES) && f->shape) poly_destroy(f->shape);
            delete f;
        }
        delete[] a->frames;
    }
    if ((a->flags & ANIM_SHARED_SHAPE) && a->shape) poly_destroy(a->shape);
    // The node is found by data pointer, not by name, so animations that share a name stay
    // distinct.
    ListNode* node = list_find_data(g_anim_list, a);
    if (node) g_anim_list = list_remove(g_anim_list, node);  // frees the node
    delete a;
}

AnimationFrame* anim_frame(const Animation* a, uint32_t i) {
    if (!a || !a->frames || i >= a->frame_count) return nullptr;
    return a->frames[i];
}

int32_t anim_set_frame_bitmap(Animation* a, uint32_t i, BITMAP* bmp) {
    if (!a || !bmp) {
        msg_verbose("Invalid animation/source given for frameset.\n");
        return 0;
    }
    if (i >= a->frame_count) {
        msg_verbose("Frame number out of bounds during set.\n");
        return 0;
    }
    AnimationFrame* f = a->frames[i];
    // The old texture is deleted and the name zeroed before the upload, so a failed upload leaves
    // the frame with no texture rather than a deleted name.
    if (f->texture && g_gl_ready) glDeleteTextures(1, &f->texture);
    f->texture = 0;
    // Textures need the GL window; without it (headless logic) the frame keeps no texture.
    GLuint tex = g_gl_ready ? allegro_gl_make_texture_ex(AGL_TEXTURE_HAS_ALPHA, bmp, GL_RGBA8) : 0;
    if (!tex) {
        msg_verbose("Unable to convert texture during set.\n");
        return 0;
    }
    f->texture = tex;
    return 1;
}

int32_t anim_set_frame_image(Animation* a, uint32_t i, BITMAP* bmp) {
    AnimationFrame* f = anim_frame(a, i);
    if (!f || !bmp) return 0;
    int32_t w = bmp->w, h = bmp->h;
    // A power-of-two pixel count is uploaded as it is with full extents; otherwise the image is
    // copied into a cleared bitmap whose sides are each rounded up to powers of two, and u, v hold
    // the used fraction. Example: a 48x20 image has 960 pixels, pads to 64x32, and gets u 0.75 and
    // v 0.625.
    if (w * h == math_next_pow2(w * h)) {
        anim_set_frame_bitmap(a, i, bmp);
        f->u = 1.0f;
        f->v = 1.0f;
    } else {
        int32_t pw = math_next_pow2(w), ph = math_next_pow2(h);
        BITMAP* padded = create_bitmap_ex(bitmap_color_depth(bmp), pw, ph);
        if (!padded) return 0;
        // Clearing gives the padding a known value, so sampling next to the used region does not
        // read leftover memory.
        clear(padded);
        blit(bmp, padded, 0, 0, 0, 0, w, h);
        anim_set_frame_bitmap(a, i, padded);
        f->u = static_cast<float>(w) / static_cast<float>(pw);
        f->v = static_cast<float>(h) / static_cast<float>(ph);
        // The padded copy goes right after the upload, since the GL texture holds its own copy of
        // the pixels.
        destroy_bitmap(padded);
    }
    f->width = w;
    f->height = h;
    return 1;
}

static bool is_shape_item(const QarItem& it) {
    // A shape item is a raw item whose data starts with the bytes 'S', 'H', 'X'; anything shorter
    // than three bytes is never a shape.
    if (it.kind != QAR_ITEM_RAW || !it.data || it.unpacked_size < 3) return false;
    const char* d = static_cast<const char*>(it.data);
    return d[0] == 'S' && d[1] == 'H' && d[2] == 'X';
}

// Ends the process: a frame image that is missing or does not convert counts as an unrecoverable
// datafile fault, after the archive is closed and the animation freed.
[[noreturn]] static void conversion_fatal(QarArchive* q, Animation* a, const char* name, int32_t m) {
    qar_close(q);
    anim_destroy(a);
    msg_verbose("Fatal failure!\n");
    msg_verbose("   Debug I: (%s), %d\n", name, m);
    msg_output(MSG_FATAL, "Animation conversion failure. The datafile may be corrupt.\n");
    exit(1);
}

Animation* anim_load(const char* name) {
    if (!name) {
        msg_verbose("Invalid name for animation QAR loading.\n");
        return nullptr;
    }
    char path[256];
    int len = snprintf(path, sizeof path, "resource/%s.qar", name);
    // A path that does not fit the 256-byte buffer is rejected rather than opened under a
    // shortened name.
    if (len < 0 || len >= static_cast<int>(sizeof path) || !res_verify_file(path)) {
        msg_verbose("Invalid QAR for animation QAR loading.\n");
        return nullptr;
    }
    QarArchive* q = qar_open(path);
    if (!q) {
        msg_verbose("Could not load QAR for animation QAR loading.\n");
        return nullptr;
    }
    int32_t items = qar_count(q);
    // Item 0 holds the frame count and one duration per frame.
    const uint8_t* head = static_cast<const uint8_t*>(q[0].data);
    // The count byte is read signed, so values above 127 come out negative and are rejected; the
    // item must also hold one duration byte per frame. Example: a 4-byte header allows n up to 3.
    int32_t n = head && q[0].unpacked_size >= 1 ? static_cast<int8_t>(head[0]) : 0;
    if (n <= 0 || q[0].unpacked_size < 1 + n) {
        msg_verbose("Data error 1 during animation QAR load.\n");
        qar_close(q);
        return nullptr;
    }
    Animation* a = anim_create(name, static_cast<uint32_t>(n));
    if (!a) {
        msg_verbose("Data error 2 during animation QAR load.\n");
        qar_close(q);
        return nullptr;
    }
    int32_t k = 0;
    while (1 + k < items && is_shape_item(q[1 + k])) k++;
    if (k > 1 && k != n) {
        msg_output(MSG_INFO, "Shape count mismatch - expected %d, found %d.\n", n, k);
        anim_destroy(a);
        qar_close(q);
        return nullptr;
    }
    // A shape that does not build is a damaged archive: no shape flag stands over nothing.
    bool shapes_ok = true;
    if (k == 1) {
        a->shape = poly_from_archive(q, 1);
        if (a->shape) a->flags |= ANIM_SHARED_SHAPE;
        else shapes_ok = false;
    } else if (k > 1) {
        a->flags |= ANIM_FRAME_SHAPES;
        for (int32_t i = 0; i < n && shapes_ok; i++) {
            a->frames[i]->shape = poly_from_archive(q, i + 1);
            if (!a->frames[i]->shape) shapes_ok = false;
        }
    }
    if (!shapes_ok) {
        msg_verbose("Data error 3 during animation QAR load.\n");
        anim_destroy(a);
        qar_close(q);
        return nullptr;
    }
    // Images follow the shapes, so frame j is item k + j + 1. Example: with 3 frames and per-frame
    // shapes (k = 3), the images are items 4, 5 and 6.
    for (int32_t j = 0; j < n; j++) {
        int32_t m = k + j + 1;
        if (m >= items || !qar_convert_item(q, m)) conversion_fatal(q, a, name, m);
        BITMAP* bmp = static_cast<BITMAP*>(q[m].data);
        // A frame whose image fails to upload is kept and only logged, so the animation still
        // loads with that frame lacking a texture.
        if (!anim_set_frame_image(a, static_cast<uint32_t>(j), bmp))
            msg_verbose("Unable to allocate bitmap for frame change.\n");
        // Durations are the header bytes after the count, read unsigned, so each is 0..255.
        a->frames[j]->duration = head[j + 1];
    }
    qar_close(q);
    return a;
}

void animprops_set(AnimProps* p, Animation* a, uint32_t start) {
    if (!p) {
        msg_verbose("Invalid animprops given for propset.\n");
        return;
    }
    p->anim = a;
    if (a && a->frame_count) {
        // An out-of-range start falls back to frame 0; a null or empty animation leaves both frame
        // and countdown at 0.
        p->frame = start < a->frame_count ? start : 0;
        p->ticks_left = a->frames[p->frame]->duration;
    } else {
        p->frame = 0;
        p->ticks_left = 0;
    }
}

AnimationFrame* animprops_frame(const AnimProps* p) {
    if (!p) {
        msg_verbose("Invalid animprops given for frame retrieval.\n");
        return nullptr;
    }
    if (!p->anim) {
        msg_verbose("Invalid animation found in props.\n");
        return nullptr;
    }
    return anim_frame(p->anim, p->frame);
}

Polygon* animprops_shape(const AnimProps* p) {
    if (!p) {
        msg_verbose("Invalid animprops given for shape retrieval.\n");
        return nullptr;
    }
    if (!p->anim) {
        msg_verbose("Invalid animation found in propshape.\n");
        return nullptr;
    }
    if (p->anim->flags & ANIM_SHARED_SHAPE) return p->anim->shape;
    if (p->anim->flags & ANIM_FRAME_SHAPES) {
        AnimationFrame* f = anim_frame(p->anim, p->frame);
        return f ? f->shape : nullptr;
    }
    return nullptr;
}

void animprops_update(AnimProps* p) {
    if (!p) {
        msg_verbose("Invalid animprops given for update.\n");
        return;
    }
    if (!p->anim || !p->anim->frame_count) return;
    // A frame stays current for duration + 1 updates: the countdown runs down to 0, and only the
    // update that finds it at 0 moves on. Example: with durations 2 and 0, frame 0 survives two
    // updates and changes on the third, while frame 1 changes on the very next update.
    if (p->ticks_left != 0) {
        p->ticks_left--;
        return;
    }
    p->frame = p->frame + 1 >= p->anim->frame_count ? 0 : p->frame + 1;
    p->ticks_left = p->anim->frames[p->frame]->duration;
}

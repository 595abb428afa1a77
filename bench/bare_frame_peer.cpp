// The peer of the drawn-frame benchmarks: a bare SDL2 and OpenGL 3.3 core
// program that draws a frame the way a programmer without the engine would:
// one clear of a colour target of the screen's size, the frame's textured
// quads from one vertex buffer in one draw, optionally one full-screen pass
// of a second program over the picture into another target, and one blit of
// the result to the window, then the swap.
//
//   bench_bare_frame_peer WIDTH HEIGHT FRAMES PASSES QUADS REPORT
//
// QUADS is a file of lines "x y w h" in pixels of the WIDTH x HEIGHT screen
// (the frame's quads; missing or empty: none); PASSES is 0 or 1. After ten
// frames to settle, it draws FRAMES frames and writes the process's CPU
// seconds per frame over them (all its threads: the software rasteriser's
// too) to REPORT. Exits 1 when the window or the context cannot be had.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

struct Vertex {
    float x, y, u, v;
};

const char* const kQuadVS = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texcoord;
out vec2 uv;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    uv = texcoord;
}
)";
const char* const kQuadFS = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(image, uv); }
)";
// The full-screen pass: the picture read back once per pixel with its
// neighbours, about as much as a simple post effect reads.
const char* const kPassVS = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    uv = corner;
}
)";
const char* const kPassFS = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 colour;
void main() {
    vec3 centre = texture(image, uv).rgb;
    vec3 around = textureOffset(image, uv, ivec2(1, 0)).rgb + textureOffset(image, uv, ivec2(-1, 0)).rgb +
                  textureOffset(image, uv, ivec2(0, 1)).rgb + textureOffset(image, uv, ivec2(0, -1)).rgb;
    colour = vec4(mix(centre, around * 0.25, 0.25), 1.0);
}
)";

GLuint Compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint Link(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

struct Target {
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

Target MakeTarget(int width, int height) {
    Target target;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    return target;
}

// The quads as two triangles each, in clip space.
std::vector<Vertex> ReadQuads(const char* path, int width, int height) {
    std::vector<Vertex> vertices;
    std::ifstream in(path);
    float x, y, w, h;
    while (in >> x >> y >> w >> h) {
        const float left = x / width * 2 - 1, right = (x + w) / width * 2 - 1;
        const float top = 1 - y / height * 2, bottom = 1 - (y + h) / height * 2;
        const Vertex a{left, top, 0, 0}, b{right, top, 1, 0}, c{left, bottom, 0, 1}, d{right, bottom, 1, 1};
        vertices.insert(vertices.end(), {a, b, c, c, b, d});
    }
    return vertices;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    const bool pass = std::atoi(argv[4]) != 0;
    if (width <= 0 || height <= 0 || frames <= 0) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("Frame peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return 1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    SDL_GL_SetSwapInterval(0);

    const GLuint quadProgram = Link(kQuadVS, kQuadFS);
    const GLuint passProgram = Link(kPassVS, kPassFS);
    if (!quadProgram || !passProgram) return 1;
    const std::vector<Vertex> quads = ReadQuads(argv[5], width, height);

    // A small sprite image with soft edges, drawn blended as sprites are.
    std::vector<unsigned char> pixels(64 * 64 * 4);
    for (int i = 0; i < 64 * 64; ++i) {
        pixels[size_t(i) * 4 + 0] = static_cast<unsigned char>(i * 7);
        pixels[size_t(i) * 4 + 1] = static_cast<unsigned char>(i * 3);
        pixels[size_t(i) * 4 + 2] = 0xC0;
        pixels[size_t(i) * 4 + 3] = static_cast<unsigned char>((i % 64) * 4);
    }
    GLuint sprite = 0;
    glGenTextures(1, &sprite);
    glBindTexture(GL_TEXTURE_2D, sprite);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    GLuint vertexArray = 0, vertexBuffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));

    const Target scene = MakeTarget(width, height);
    const Target post = MakeTarget(width, height);
    glViewport(0, 0, width, height);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const auto frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.framebuffer);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!quads.empty()) {
            // The vertices are the frame's own, written again each frame.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(Vertex)), quads.data(),
                         GL_STREAM_DRAW);
            glEnable(GL_BLEND);
            glUseProgram(quadProgram);
            glBindTexture(GL_TEXTURE_2D, sprite);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
            glDisable(GL_BLEND);
        }
        GLuint shown = scene.framebuffer;
        if (pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffer);
            glUseProgram(passProgram);
            glBindTexture(GL_TEXTURE_2D, scene.texture);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            shown = post.framebuffer;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shown);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    };
    for (int i = 0; i < 10; ++i) frame();
    glFinish();
    const std::clock_t start = std::clock();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (FILE* report = std::fopen(argv[6], "w")) {
        std::fprintf(report, "%.9f\n", seconds / frames);
        std::fclose(report);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

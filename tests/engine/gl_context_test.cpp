// The headless context draws in software into a framebuffer that reads back.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gl/GlContext.h"

namespace {

GLuint compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  // A failed compile is recorded but the shader is still returned, so the test carries on and
  // fails in later checks too.
  EXPECT_TRUE(ok);
  return s;
}

TEST(GlContext, ClearsDrawsATriangleAndReadsItBack) {
  engine::GlContext& gl = engine::headlessContext();
  EXPECT_NE(gl.describe().find("OpenGL ES 3"), std::string::npos) << gl.describe();
  const int w = 64, h = 64;
  GLuint fbo, colour;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  // Eight bits per channel, so a colour value of 1 reads back as exactly 255.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  // Drawing into an incomplete framebuffer is a GL error, so the test stops here.
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  GLuint prog = glCreateProgram();
  glAttachShader(prog, compile(GL_VERTEX_SHADER, "#version 300 es\nlayout(location=0) in vec2 p;\n"
                                                 "void main(){gl_Position=vec4(p,0,1);}"));
  glAttachShader(prog, compile(GL_FRAGMENT_SHADER, "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                                                   "void main(){c=vec4(1,0,0,1);}"));
  glLinkProgram(prog);
  glUseProgram(prog);
  // A triangle over the left half: its right edge is x = 0 in clip space.
  const float tri[] = {-1, -1, 0, -1, -1, 1};
  GLuint vbo, vao;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Stride 0 means tightly packed pairs of floats, and the null pointer is an offset into the
  // bound buffer. Index 0 matches the location in the vertex shader.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  std::vector<unsigned char> px(w * h * 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Rows start at the bottom, as glReadPixels returns them. Pixel (4, 4) starts at byte (4 * 64 +
  // 4) * 4 = 1040 and lies near the lower left corner, at about -0.86 in clip space on both axes.
  // Pixel (60, 60) is at about 0.89, right of the triangle's edge.
  auto at = [&](int x, int y) { return &px[(y * w + x) * 4]; };
  EXPECT_EQ(at(4, 4)[0], 255);  // inside the triangle: red
  EXPECT_EQ(at(4, 4)[2], 0);
  EXPECT_EQ(at(60, 60)[0], 0);  // outside: the clear colour
  EXPECT_EQ(at(60, 60)[2], 255);
  // GL keeps an error until it is read, so this one check covers the calls above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(prog);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
}

}  // namespace

// Programs kept from an earlier run link from their binaries and draw as the compiled ones do;
// sources kept as not building fail again with their own error; a kept binary is never used for
// other sources, and a damaged, missing or unwritable cache only means compiling again.
#include "platform/render/gl_program_cache.h"

#include <filesystem>
#include <fstream>

#include "platform/render/gl_program.h"
#include "tests/platform/render/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace zb::test {
namespace {

namespace fs = std::filesystem;

// A triangle over the whole target in one colour, with no vertex buffer.
const char* const kVertex =
    "void main() {\n"
    "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";
const char* const kFragment =
    "uniform vec4 u_color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = u_color; }\n";
// Swaps red and blue, so the same u_color gives 153, 102, 51 instead of 51, 102, 153 and the pixel
// tells which shader really ran.
const char* const kOtherFragment =
    "uniform vec4 u_color;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = u_color.bgra; }\n";

class GlProgramCacheTest : public GlFixture {
 protected:
  // Needs a current GL context, which SetUp() has made by the time a test body runs.
  bool gles() const {
    const char* v = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    return v && std::string(v).find("OpenGL ES") != std::string::npos;
  }
  // Each call passes the same program name, so builds with different fragments compete for one
  // cache entry.
  std::unique_ptr<GlProgram> build(GlProgramCache& cache, const char* fragment = kFragment) {
    std::string error;
    auto p = GlProgram::build(kVertex, fragment, gles(), {}, "shaders/test.frag", &error, &cache);
    EXPECT_TRUE(p) << error;
    return p;
  }
  // The colour the program draws for u_color = (0.2, 0.4, 0.6, 1).
  Rgba drawn(const GlProgram& program) {
    // Draws into its own 4 x 4 target, so the result does not depend on the fixture's frame. With
    // 8 bits a channel, 0.2, 0.4 and 0.6 read back as 51, 102 and 153.
    GLuint tex = 0, fbo = 0, vao = 0;
    gl::GenTextures(1, &tex);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // A core profile refuses to draw without a bound vertex array, even though kVertex reads no
    // attributes.
    gl::GenVertexArrays(1, &vao);
    gl::BindVertexArray(vao);
    gl::Viewport(0, 0, 4, 4);
    // Blending or depth testing left on by earlier drawing could change or drop the triangle.
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    program.use();
    program.setVec4("u_color", 0.2f, 0.4f, 0.6f, 1.0f);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t px[4] = {};
    // Must come before framebuffer 0 is bound again, as it reads from the bound framebuffer. One
    // pixel is enough, since the triangle covers the whole target.
    gl::ReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::DeleteFramebuffers(1, &fbo);
    gl::DeleteTextures(1, &tex);
    gl::DeleteVertexArrays(1, &vao);
    return {px[0], px[1], px[2], px[3]};
  }

  TempDir dir;
  // Declared after `dir` because members initialise in that order and this reads its path. Caches
  // made on this folder within one test share its files, so a second GlProgramCache stands for a
  // later run.
  std::string folder = (fs::path(dir.path()) / "programs").string();
};

TEST_F(GlProgramCacheTest, AKeptProgramLinksFromItsBinaryAndDrawsTheSame) {
  GlProgramCache first(folder);
  auto compiled = build(first);
  ASSERT_TRUE(compiled);
  // loaded() and stored() count per cache object, which is why each stage makes a new one.
  EXPECT_EQ(first.loaded(), 0);
  EXPECT_EQ(first.stored(), 1);
  EXPECT_TRUE(near(drawn(*compiled), 51, 102, 153));

  GlProgramCache next(folder);  // the next start
  auto linked = build(next);
  ASSERT_TRUE(linked);
  EXPECT_EQ(next.loaded(), 1);
  EXPECT_EQ(next.stored(), 0) << "nothing new to keep";
  EXPECT_NE(linked->find("u_color"), nullptr) << "its uniforms are found as a compiled program's are";
  EXPECT_TRUE(near(drawn(*linked), 51, 102, 153));
}

TEST_F(GlProgramCacheTest, ABinaryKeptForOtherSourcesIsNeverUsed) {
  GlProgramCache first(folder);
  // The returned program is dropped; only the file it leaves in the folder matters.
  build(first);  // keeps the first fragment shader under this name
  GlProgramCache next(folder);
  auto changed = build(next, kOtherFragment);  // the game's shader changed in an update
  ASSERT_TRUE(changed);
  EXPECT_EQ(next.loaded(), 0);
  EXPECT_EQ(next.stored(), 1) << "the new program is kept in the old one's place";
  EXPECT_TRUE(near(drawn(*changed), 153, 102, 51)) << "the changed shader draws, not the kept one";
}

TEST_F(GlProgramCacheTest, SourcesThatDoNotBuildFailAgainWithTheirErrorWithoutCompiling) {
  const char* broken = "out vec4 fragColor;\nvoid main() { fragColor = noSuchFunction(); }\n";
  // Calls GlProgram::build directly because the fixture's build() reports a null program as a test
  // failure.
  auto attempt = [&](GlProgramCache& cache, const char* fragment, std::string* error) {
    return GlProgram::build(kVertex, fragment, gles(), {}, "shaders/test.frag", error, &cache);
  };
  std::string first, again;
  GlProgramCache one(folder);
  EXPECT_FALSE(attempt(one, broken, &first));
  EXPECT_NE(first.find("shaders/test.frag (fragment)"), std::string::npos) << first;
  // A failed build is kept too and counts as stored, just as its reuse below counts as loaded.
  EXPECT_EQ(one.stored(), 1);

  GlProgramCache next(folder);
  EXPECT_FALSE(attempt(next, broken, &again));
  EXPECT_EQ(next.loaded(), 1) << "known from the last start, not compiled";
  EXPECT_EQ(again, first);

  // The folder still holds the failure under this same name; the changed fragment source must keep
  // it from being applied.
  GlProgramCache fixed(folder);  // the shader mended
  std::string error;
  auto p = attempt(fixed, kFragment, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(fixed.loaded(), 0);
  EXPECT_TRUE(near(drawn(*p), 51, 102, 153));
}

TEST_F(GlProgramCacheTest, ADamagedOrMissingCacheOnlyMeansCompilingAgain) {
  GlProgramCache writer(folder);
  build(writer);
  // The key is the program's name, a space and the GL flavour. It has to match the one the build
  // used, or the exists check below fails.
  const std::string file = writer.fileFor("shaders/test.frag " + std::string(gles() ? "es" : "gl"));
  ASSERT_TRUE(fs::exists(file));
  std::string good;
  {
    // The inner scope closes the file before the cases below delete and replace it.
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Keeps the flipped index in range: size / 2 + 20 is below size for anything over 40, for
  // example 40 for a size of 41, while a size of 40 would give 40, one past the end.
  ASSERT_GT(good.size(), 40u);
  struct Case {
    const char* what;
    std::string bytes;  // written in place of the kept file
    bool folder;        // a folder where the file should be
  };
  std::string flipped = good;
  // XOR with a non-zero value is certain to change the byte, whatever it held.
  flipped[flipped.size() / 2 + 20] = static_cast<char>(flipped[flipped.size() / 2 + 20] ^ 0x5a);
  std::string magic = good;
  magic[0] = 'X';
  const Case cases[] = {{"cut short", good.substr(0, good.size() - 7), false},
                        {"a byte of the binary changed", flipped, false},
                        {"not a kept program", magic, false},
                        {"empty", "", false},
                        {"a folder in its place", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path may hold a file or a folder by now, and remove_all clears either.
    fs::remove_all(file);
    if (c.folder) {
      fs::create_directories(file);
    } else {
      // The temporary stream closes at the end of this statement, so the bytes are on disk before
      // the cache looks for them.
      std::ofstream(file, std::ios::binary) << c.bytes;
    }
    GlProgramCache cache(folder);
    auto p = build(cache);
    ASSERT_TRUE(p);
    EXPECT_EQ(cache.loaded(), 0);
    EXPECT_TRUE(near(drawn(*p), 51, 102, 153));
    // With a folder in the file's place only the fallback to compiling is checked, not that a
    // binary is kept again.
    if (!c.folder) {
      GlProgramCache after(folder);
      build(after);
      EXPECT_EQ(after.loaded(), 1) << "a good binary was kept again";
    }
  }
}

TEST_F(GlProgramCacheTest, AFolderThatCannotBeWrittenKeepsNothingAndTheProgramWorks) {
  // A regular file stands where a parent folder is needed, so creating the cache folder fails
  // whatever the user's permissions are.
  const std::string blocked = dir.write("blocked", "a file where the folder should be");
  GlProgramCache cache((fs::path(blocked) / "programs").string());
  auto p = build(cache);
  ASSERT_TRUE(p);
  EXPECT_EQ(cache.stored(), 0);
  EXPECT_TRUE(near(drawn(*p), 51, 102, 153));
}

}  // namespace
}  // namespace zb::test

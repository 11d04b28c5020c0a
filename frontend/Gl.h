/*
 * A single list of OpenGL functions drives declaration, definition and loading, so the three can't
 * drift apart. The header expands the list into extern declarations; Gl.cpp expands it twice more,
 * into null pointers and into lookups by name. A caller makes a context current, runs Load and
 * checks its result, then calls through the pointers as if they were ordinary functions of this
 * namespace: gl::Clear stands for glClear. The pointers are plain globals, one set shared by the
 * whole program, so a later Load overwrites what an earlier one found.
 */
#pragma once
// The OpenGL 3.3 core functions the renderer uses, loaded through SDL once a context is
// current. Only the front end includes this.
#include <string>

#include <GL/glcorearb.h>

namespace frontend::gl {

// X is a macro that takes a pointer type and a name without its gl prefix. For the Clear entry
// TY_GL_DECLARE gives `extern PFNGLCLEARPROC Clear;`, TY_GL_DEFINE gives `PFNGLCLEARPROC Clear =
// nullptr;` and TY_GL_LOAD looks up "glClear". A new function needs just one more entry here. Its
// type has to belong to its name, because the loader casts the address without any check. Each
// entry is also a requirement: one name that isn't found makes Load return false. Lines before the
// last need their trailing backslash, or the list ends early.
#define TY_GL_FUNCTIONS(X)                                                   \
    X(PFNGLGETSTRINGPROC, GetString)                                         \
    X(PFNGLGETERRORPROC, GetError)                                           \
    X(PFNGLFLUSHPROC, Flush)                                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                     \
    X(PFNGLVIEWPORTPROC, Viewport)                                           \
    X(PFNGLSCISSORPROC, Scissor)                                             \
    X(PFNGLCLEARPROC, Clear)                                                 \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                       \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                       \
    X(PFNGLENABLEPROC, Enable)                                               \
    X(PFNGLDISABLEPROC, Disable)                                             \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                         \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                         \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                         \
    X(PFNGLCOLORMASKPROC, ColorMask)                                         \
    X(PFNGLCULLFACEPROC, CullFace)                                           \
    X(PFNGLFRONTFACEPROC, FrontFace)                                         \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                       \
    X(PFNGLBUFFERDATAPROC, BufferData)                                       \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                     \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                     \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                               \
    X(PFNGLCREATESHADERPROC, CreateShader)                                   \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                   \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                 \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                     \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                           \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                   \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                 \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                   \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                     \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                   \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                         \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                 \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                       \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                         \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                         \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                       \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                       \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                           \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                     \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                     \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                 \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                 \
    X(PFNGLTEXPARAMETERFVPROC, TexParameterfv)                               \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                               \
    X(PFNGLTEXBUFFERPROC, TexBuffer)                                         \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                             \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)               \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                       \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                       \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                       \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                       \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                 \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                             \
    X(PFNGLFINISHPROC, Finish)

// Declares without defining, so that several source files can include this header; the one
// definition of each pointer is in Gl.cpp, and defining them here would give duplicate symbols at
// link time.
#define TY_GL_DECLARE(type, name) extern type name;
// No semicolon here, since each expansion brings its own. The list macro stays defined afterwards
// because Gl.cpp expands it again; just the small helper is removed.
TY_GL_FUNCTIONS(TY_GL_DECLARE)
#undef TY_GL_DECLARE

// Needs a current context. False with the first missing function named in `missing`.
bool Load(std::string& missing);
// The result of the latest Load: false before the first call and after one that missed a function.
// In the second case some pointers are set and others null, and calling through a null one
// crashes. Only Load changes the answer, so it says nothing about whether a context is still
// current.
bool Loaded();

}  // namespace frontend::gl

# The font core's sources: its library here and the web page's build
# (platform/web) both take this list.
set(KVX_FONT_SOURCES
  kvx_draw.cpp kvx_glyph_cache.cpp kvx_guides.cpp kvx_line_cache.cpp kvx_object.cpp kvx_plain.cpp kvx_record.cpp)

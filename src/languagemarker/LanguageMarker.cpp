// The Italian language marker. The program speaks Italian when this library, placed beside it,
// can be loaded; nothing inside it is ever called. The function only gives the library a symbol.
extern "C" int kestrova_language_marker()
{
    return 1;
}

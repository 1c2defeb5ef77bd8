// The baseline of the vmobs start-up benchmark: a C++ program that does what
// "vmobs show 1" must do at the least (read the 31,309-byte monster file and
// print a few lines) and nothing of vmobs' own: no command-line parser, no
// library of its own.

#include <cstdio>

int main()
{
    static unsigned char image[31309];
    std::FILE* file = std::fopen("vmobs.dat", "rb");
    if (!file)
        return 2;
    const std::size_t read = std::fread(image, 1, sizeof image, file);
    std::fclose(file);
    std::printf("Monster 1 of 131, level 1\n  Name:         %.*s\n", int(image[0] < 61 ? image[0] : 60), image + 1);
    return read == sizeof image ? 0 : 1;
}

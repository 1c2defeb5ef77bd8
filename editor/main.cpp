#include <cstdio>

int main()
{
    std::puts("monedit: the editor window is not built yet.");
    return 0;
}

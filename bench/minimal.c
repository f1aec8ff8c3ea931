/* The yardstick for start-up cost: a static C program printing one line. */
#include <stdio.h>

int main(void)
{
    puts("hello, world");
    return 0;
}

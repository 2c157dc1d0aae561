// A fused multiply-add the check must find.
float Fused(float a, float b, float c)
{
    return __builtin_fmaf(a, b, c);
}

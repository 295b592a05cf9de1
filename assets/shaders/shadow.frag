// Depth only: the shadow map keeps the nearest caster.
void main() {
}

// The Java side of the GRandom::nextInt() comparison (bench/utils/bench_GRandom.cpp): the cost of
// one java.util.Random.nextInt() call on this machine, after a JIT warm-up. Run from the
// repository root, pinned to one core like the C++ benchmark (JDK 11+ runs the source directly):
//   taskset -c 2 java bench/utils/JavaRandomBench.java
// Prints one line per measured round and the median of the rounds in ns per call.

import java.util.Arrays;
import java.util.Random;

public class JavaRandomBench {
    static final int CALLS = 50_000_000;
    static volatile int sink;  // keeps the JIT from dropping the draws

    static long round(Random r) {
        int acc = 0;
        long start = System.nanoTime();
        for (int i = 0; i < CALLS; i++) acc += r.nextInt();
        long elapsed = System.nanoTime() - start;
        sink = acc;
        return elapsed;
    }

    public static void main(String[] args) {
        Random r = new Random(42);
        for (int i = 0; i < 5; i++) round(r);  // warm-up: let C2 compile the loop
        int rounds = 10;
        double[] nsPerCall = new double[rounds];
        for (int i = 0; i < rounds; i++) {
            nsPerCall[i] = (double) round(r) / CALLS;
            System.out.printf("round %d: %.3f ns per nextInt()%n", i + 1, nsPerCall[i]);
        }
        Arrays.sort(nsPerCall);
        System.out.printf("java.util.Random.nextInt() median: %.3f ns per call (%s %s)%n",
                (nsPerCall[rounds / 2 - 1] + nsPerCall[rounds / 2]) / 2,
                System.getProperty("java.vm.name"), System.getProperty("java.version"));
    }
}

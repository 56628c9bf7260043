package com.moorfield.tamarack;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/**
 * Runs the public static no-argument methods whose names start with "test" of the classes
 * named on the command line, and ends with "N passed, N failed"; the exit code is 1 on failure.
 */
public final class JavaTestRunner {
    private JavaTestRunner() {}

    public static void main(String[] args) throws ClassNotFoundException {
        int passed = 0;
        List<String> failures = new ArrayList<>();
        for (String className : args) {
            Class<?> testClass = Class.forName(className);
            List<Method> tests = new ArrayList<>();
            for (Method method : testClass.getDeclaredMethods()) {
                if (method.getName().startsWith("test") && Modifier.isStatic(method.getModifiers())
                        && Modifier.isPublic(method.getModifiers()) && method.getParameterCount() == 0) {
                    tests.add(method);
                }
            }
            tests.sort(Comparator.comparing(Method::getName));
            for (Method test : tests) {
                String name = testClass.getSimpleName() + "." + test.getName();
                long start = System.nanoTime();
                try {
                    test.invoke(null);
                    passed++;
                    System.out.printf("[ OK ] %s (%d ms)%n", name, (System.nanoTime() - start) / 1_000_000);
                } catch (InvocationTargetException e) {
                    failures.add(name);
                    System.out.println("[FAIL] " + name);
                    e.getCause().printStackTrace(System.out);
                } catch (IllegalAccessException e) {
                    failures.add(name);
                    System.out.println("[FAIL] " + name + ": " + e);
                }
            }
        }
        for (String failure : failures) System.out.println("failed: " + failure);
        System.out.println(passed + " passed, " + failures.size() + " failed");
        System.exit(failures.isEmpty() && passed > 0 ? 0 : 1);
    }
}

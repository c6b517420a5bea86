// Route types for code below the routes (the sidebar, components): read from the registered
// router, so nothing here imports a route file.
import type { RegisteredRouter } from "@tanstack/react-router";

/** Every navigable full path; the sidebar's link targets are of this type. */
export type AllPathType = Exclude<keyof RegisteredRouter["routesByPath"] & string, `${string}/`> | "/";

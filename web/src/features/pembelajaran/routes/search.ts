// The search parameters of the course pages, for the route and the layouts below it; imports no route.
export type PembelajaranSearch = { tab?: "default" | "manajemen" };
export type PembelajaranNewSearch = { after_id?: string | null };
